# SPDX-License-Identifier: GPL-3.0-or-later
# The two set-up commands: `make run` and `make test`. Both install the missing Debian
# packages, configure and build into build/, then run the main job or every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEMO_WAV := $(abspath $(BUILD))/demo.wav
DEMO_TEXT := Dobrý den, vítejte ve hře Hádanka.

.PHONY: all setup configure build run test test-orca test-sanitizers test-tsan fuzz soak bench voice screenshots deb test-package test-reproducible format clean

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

# By hand, not in CI (about two minutes, a private desktop): a real Orca reads a scripted game;
# the time both voices speak at once. ORCA_MODE=switch starts Orca as GNOME's switch does,
# ORCA_MODE=none plays the same game without a screen reader.
ORCA_MODE ?= hand
test-orca: build
	bash tests/game/screenreader/test-orca.sh $(BUILD) $(ORCA_MODE)

# The engine, the platform layer and the tools again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the game is left out: Qt's own code is not built with them).
ASAN_BUILD ?= build-asan
test-sanitizers: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMLUVIX_SANITIZE=address,undefined \
	  -DMLUVIX_WITH_GAME=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The engine and the platform layer with their tests under ThreadSanitizer: only those folders
# are built (Unix Makefiles build a folder's own targets), the game and the tools are left out.
# Address randomisation is off for the tests (setarch -R): the sanitizer's fixed memory layout
# does not survive the wide randomisation of newer kernels.
TSAN_BUILD ?= build-tsan
TSAN_DIRS := tests/platform tests/engine
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMLUVIX_SANITIZE=thread \
	  -DMLUVIX_WITH_GAME=OFF -G "Unix Makefiles"
	for d in $(TSAN_DIRS); do $(MAKE) --no-print-directory -C $(TSAN_BUILD)/$$d -j $(JOBS) || exit 1; done
	for d in $(TSAN_DIRS); do \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 \
	    suppressions=$(abspath tests/support/tsan.supp) $(TSAN_OPTIONS)" \
	    setarch -R ctest --test-dir $(TSAN_BUILD)/$$d --output-on-failure -j $(JOBS) || exit 1; done

# Every parser under libFuzzer for FUZZ_SECONDS each, all at the same time, in a clang build
# folder of its own where the engine and platform code carry coverage, ASan and UBSan.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DMLUVIX_SANITIZE=address,undefined,fuzzer-no-link
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# One engine under random calls for SOAK_SECONDS (not in CI): prints calls, returns to idle,
# stuck phases, memory and threads. Speech goes to the silent device at real-time pace.
SOAK_SECONDS ?= 600
soak: build
	mkdir -p $(BUILD)/soak-home
	env MLUVIX_AUDIO_DEVICE=null MLUVIX_TRACE= XDG_CONFIG_HOME=$(abspath $(BUILD))/soak-home \
	  $(BUILD)/bin/mluvix_soak $(SOAK_SECONDS)

bench: build
	cmake --build $(BUILD) --target bench

# The voices whose Festival source is installed (Male, Female, Child, Male2), into
# build/share/mluvix (also part of `build`); the others are named and skipped at configure.
voice: configure
	cmake --build $(BUILD) -j $(JOBS) --target voices

# PNG pictures of the game's windows under build/, for a person to look at.
screenshots: build
	cmake --build $(BUILD) --target screenshots

# The Debian packages (mluvix, mluvix-voices-cs, speech-dispatcher-mluvix, hadanka) in
# build/deb: dpkg-buildpackage on a clean copy of the source tree, with Debian's build flags and
# without running the test suite again (DEB_BUILD_OPTIONS=nocheck unless set), then
# lintian --pedantic, whose every tag fails the target unless debian/ overrides it with a reason.
DEB_OUT ?= $(abspath $(BUILD))/deb
deb: setup
	bash packaging/build-debs.sh $(DEB_OUT) $(JOBS)

# As root (CI): installs the packages with apt, uses them as new ordinary users (the engine
# alone with the speech-dispatcher module, then the game), an administrator's setting, purge.
test-package: deb
	bash tests/packaging/install_package.sh $(DEB_OUT)

# The packages of `make deb` built a second time elsewhere, compared byte for byte.
test-reproducible: deb
	bash tests/packaging/reproducible.sh $(DEB_OUT) $(abspath $(BUILD))/deb-again $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
