# The two set-up commands: `make run` and `make test`. Both install the missing Debian
# packages, configure and build into build/, then run the main job or every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEMO_WAV := $(abspath $(BUILD))/demo.wav
DEMO_TEXT := Dobrý den, vítejte ve hře Hádanka.

.PHONY: all setup configure build run test test-sanitizers bench voice screenshots deb test-package format clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: setup $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the game when a display is present; without one it speaks a Czech demo sentence
# into a WAV file and says where.
run: build
	@bash scripts/run.sh "$(BUILD)" "$(DEMO_WAV)" "$(DEMO_TEXT)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The engine, the platform layer and the tools again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the game is left out: Qt's own code is not built with them).
ASAN_BUILD ?= build-asan
test-sanitizers: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMLUVIX_SANITIZE=address,undefined \
	  -DMLUVIX_WITH_GAME=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target bench

# Both default voices, into build/share/mluvix (also part of `build`).
voice: configure
	cmake --build $(BUILD) -j $(JOBS) --target voices

# PNG pictures of the game's windows under build/, for a person to look at.
screenshots: build
	cmake --build $(BUILD) --target screenshots

# The Debian package build/deb/hadanka_<version>-1_<arch>.deb, packed by CPack from this build
# folder (voices and man pages included), then checked by lintian: its errors fail the target,
# its warnings are listed.
deb: build
	rm -f $(BUILD)/deb/hadanka_*.deb
	cd $(BUILD) && cpack -G DEB
	lintian $(BUILD)/deb/hadanka_*.deb

# As root (CI): installs the package, uses it as a new ordinary user, removes it again.
test-package: deb
	bash tests/packaging/install_package.sh $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
