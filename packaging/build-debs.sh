#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `make deb`: the Debian packages from a clean copy of this source tree (the files git knows,
# as they are now, and new files not ignored), built by dpkg-buildpackage with Debian's build
# flags, then checked by lintian --pedantic. Everything lands in OUT: the .dsc and source
# tarball, the .deb files and the .changes.
#   build-debs.sh OUT [JOBS]
# DEB_BUILD_OPTIONS from the environment is kept; without it the test suite is not run inside
# the package build ("nocheck"), since `make test` runs it on the same tree.
set -euo pipefail
out=$(realpath -m "$1") jobs=${2:-$(nproc)}
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$source/debian/changelog")
name=$(sed -n '1s/ .*//p' "$source/debian/changelog")

rm -rf "$out"
tree=$out/src/$name-$version
mkdir -p "$tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$tree"

export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck}
case " $DEB_BUILD_OPTIONS " in *" parallel="*) ;; *) DEB_BUILD_OPTIONS+=" parallel=$jobs" ;; esac
started=$(date +%s)
(cd "$tree" && dpkg-buildpackage -us -uc) > "$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log"; echo "dpkg-buildpackage failed; the whole log: $out/build.log"; exit 1; }
echo "dpkg-buildpackage: $(( $(date +%s) - started )) s with DEB_BUILD_OPTIONS='$DEB_BUILD_OPTIONS'"
find "$out/src" -maxdepth 1 -type f -exec mv -t "$out" {} +
rm -rf "$out/src"
ls "$out"/*.deb

# Every tag lintian knows, pedantic ones included, fails the build unless debian/ overrides it
# with a reason. LINTIAN=no leaves it out (a second build for comparison only).
[ "${LINTIAN:-yes}" = no ] && exit 0
lintian --pedantic --fail-on error,warning,info,pedantic --display-info --display-experimental \
  "$out"/*.changes
echo "lintian --pedantic: clean"
