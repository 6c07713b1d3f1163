#!/usr/bin/env bash
# The Debian package as a school installs and a pupil uses it: install it with apt-get, then,
# as a new ordinary user, speak into a WAV file, change a setting, speak again and find the
# setting kept and used, start the game on a virtual display for a few seconds, and remove the
# package and the user again. Needs root (apt-get, useradd); skipped otherwise.
#   install_package.sh BUILD_FOLDER   (after `make deb`)
set -euo pipefail
build=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "install_package: skipped (needs root to install a package and add a user)"
  exit 0
fi
shopt -s nullglob
debs=("$build"/deb/hadanka_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package in $build/deb, found ${#debs[@]}"; exit 1; }
deb=$(realpath "${debs[0]}")
if dpkg-query -W -f='${db:Status-Status}' hadanka 2>/dev/null | grep -qx installed; then
  echo "hadanka is installed already; this test installs and removes it itself"; exit 1
fi

user=hadanka-test-$$
home=/home/$user
work=$(mktemp -d /tmp/hadanka-package-XXXXXX)  # root's logs
cleanup() {
  set +e
  userdel --force --remove "$user" 2> /dev/null
  if dpkg-query -W -f='${db:Status-Status}' hadanka 2>/dev/null | grep -qx installed; then
    apt-get -o DPkg::Lock::Timeout=900 purge -y -q hadanka > /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"; }
apt_get install "$deb" > "$work/install.log" || { cat "$work/install.log"; fail "apt-get install"; }
for f in /usr/bin/hadanka /usr/bin/mluvix /usr/lib/mluvix/libmluvix.so /usr/share/mluvix/Male.vce \
         /usr/share/automation/classes/ozvik.app /usr/share/applications/hadanka.desktop; do
  [ -e "$f" ] || fail "not installed: $f"
done
man -l /usr/share/man/man1/mluvix.1.gz > /dev/null || fail "the installed man page does not open"

useradd --create-home --shell /bin/bash "$user"
install -d -m 700 -o "$user" -g "$user" "$home/.run"
# The pupil's session: nothing of the build tree or of root's environment, no sound card.
as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$home/.run" MLUVIX_AUDIO_DEVICE=null "$@"
}
settings=$home/.config/mluvix/vetra.ini
say() {
  as_user mluvix say "Dobrý den, vítejte ve hře Hádanka." -w "$home/$1.wav" ||
    fail "mluvix say ($1)"
  [ "$(stat -c %s "$home/$1.wav")" -gt 20000 ] || fail "too little speech in $1.wav"
}

say first
[ -f "$settings" ] || fail "no settings written for the user"
grep -q '^Name=Male' "$settings" || fail "the user's settings do not name the default voice"
[ ! -e /usr/lib/mluvix/vetra.ini ] || fail "the system's settings were written"

# The user changes the voice and the text size; the engine reads both, writes them back at
# shutdown, and speaks with the other voice.
as_user sed -i 's/^Name=.*/Name=Female/; s/^TextSize=.*/TextSize=33/' "$settings"
say second
grep -q '^Name=Female' "$settings" || fail "the voice setting was not kept"
grep -q '^TextSize=33' "$settings" || fail "the text size setting was not kept"
cmp -s "$home/first.wav" "$home/second.wav" && fail "the changed voice was not used"

# The game on a virtual display: still running after a few seconds (timeout then ends it).
status=0
as_user xvfb-run -a -s "-screen 0 1024x768x24" timeout 5 hadanka > "$work/game.log" 2>&1 ||
  status=$?
[ "$status" -eq 124 ] || { cat "$work/game.log"; fail "the game ended with status $status"; }

# --force: a display server that ended may linger as a zombie of the user's until reaped.
userdel --force --remove "$user" 2> /dev/null || fail "the test user could not be removed"
id "$user" > /dev/null 2>&1 && fail "the test user is still there"
apt_get purge hadanka > "$work/remove.log" || { cat "$work/remove.log"; fail "apt-get purge"; }
for f in /usr/bin/hadanka /usr/bin/mluvix /usr/lib/mluvix /usr/share/mluvix /usr/share/hadanka \
         /usr/share/automation/classes/ozvik.app; do
  [ ! -e "$f" ] || fail "left behind after removal: $f"
done
echo "install_package: installed, used by a new user, removed"
