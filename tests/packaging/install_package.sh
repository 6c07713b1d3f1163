#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a school installs and uses them. Needs root (apt-get, useradd);
# skipped otherwise.
#  1. The engine alone (mluvix, mluvix-voices-cs, speech-dispatcher-mluvix): a new user hears
#     spd-say -o mluvix through speech-dispatcher, with the game not installed; speaks into a
#     WAV file; chooses another voice in the own settings file and gets it.
#  2. An administrator changes the voice in /etc/mluvix/vetra.ini: a user who ran the engine
#     before, and chose nothing, gets the new voice.
#  3. The game added: it starts on a virtual display.
#  4. Purge: nothing of the packages is left, only the users' own files.
#   install_package.sh DEB_FOLDER   (after `make deb`)
set -euo pipefail
debs=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  echo "install_package: skipped (needs root to install packages and add users)"
  exit 0
fi
packages=(mluvix mluvix-voices-cs speech-dispatcher-mluvix hadanka)
deb() {
  local found=("$debs/$1"_[0-9]*.deb)
  [ -e "${found[0]}" ] || { echo "no package $1 in $debs"; exit 1; }
  echo "${found[0]}"
}
installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qx installed; }
for p in "${packages[@]}"; do
  deb "$p" > /dev/null
  installed "$p" && { echo "$p is installed already; this test installs and purges it itself"; exit 1; }
done

work=$(mktemp -d /tmp/mluvix-package-XXXXXX)  # root's logs
# The test users' own processes (a speech-dispatcher spd-say started), by their ids.
stop_processes_of() {
  local pids
  pids=$(ps -o pid= -u "$1" 2> /dev/null || true)
  [ -z "$pids" ] || kill -KILL $pids 2> /dev/null || true
}
users=()
cleanup() {
  set +e
  for u in "${users[@]}"; do
    stop_processes_of "$u"
    userdel --force --remove "$u" 2> /dev/null
  done
  for p in "${packages[@]}"; do
    installed "$p" && apt-get -o DPkg::Lock::Timeout=900 purge -y -q "$p" > /dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"; }
# Every path of the system that names the packages, outside the users' homes and the package
# manager's own records; compared before the install and after the purge.
traces() {
  find /etc /usr /var /opt -xdev \( -path /var/lib/dpkg -o -path /var/cache/apt -o -path /var/log \
    -o -path /var/lib/apt \) -prune -o \( -iname '*mluvix*' -o -iname '*hadanka*' -o -iname 'ozvik*' \) \
    -print 2> /dev/null | sort
}
traces > "$work/before"

new_user() {
  local user=mluvix-test-$1-$$
  useradd --create-home --shell /bin/bash "$user"
  users+=("$user")
  install -d -m 700 -o "$user" -g "$user" "/home/$user/.run"
  # ALSA's default device is a file over the null device: what speech-dispatcher plays lands in
  # played.raw, with no sound card.
  printf 'pcm.!default {\n type file\n slave.pcm "null"\n file "/home/%s/played.raw"\n format "raw"\n}\n' \
    "$user" | install -m 644 -o "$user" -g "$user" /dev/stdin "/home/$user/.asoundrc"
  echo "$user"
}
# A pupil's or teacher's session: nothing of the build tree or of root's environment.
as_user() {
  local user=$1
  shift
  runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="/home/$user/.run" "$@"
}
say() {  # say USER NAME: Czech speech into ~/NAME.wav through the silent device's pace
  as_user "$1" env MLUVIX_AUDIO_DEVICE=null mluvix say "Dobrý den, vítejte ve hře Hádanka." \
    -w "/home/$1/$2.wav" || fail "mluvix say ($1, $2)"
  [ "$(stat -c %s "/home/$1/$2.wav")" -gt 20000 ] || fail "too little speech in $2.wav"
}

# 1. The engine alone, for the desktop's speech.
apt_get install "$(deb mluvix)" "$(deb mluvix-voices-cs)" "$(deb speech-dispatcher-mluvix)" \
  > "$work/install.log" || { cat "$work/install.log"; fail "apt-get install (the engine)"; }
installed hadanka && fail "the engine's packages brought the game"
for f in /usr/bin/mluvix /usr/bin/mluvix-voice /usr/lib/mluvix/libmluvix.so \
         /usr/share/mluvix/Male.vce /usr/share/mluvix/Female.vce /usr/share/mluvix/dict.def \
         /usr/share/automation/classes/ozvik.app /etc/mluvix/vetra.ini \
         /usr/lib/speech-dispatcher-modules/sd_mluvix /etc/speech-dispatcher/modules/mluvix.conf; do
  [ -e "$f" ] || fail "not installed: $f"
done
for c in /etc/mluvix/vetra.ini /etc/speech-dispatcher/modules/mluvix.conf; do
  dpkg-query -W -f='${Conffiles}\n' mluvix speech-dispatcher-mluvix | grep -q " $c " ||
    fail "$c is not a conffile"
done
for page in man1/mluvix.1.gz man1/mluvix-voice.1.gz man1/sd_mluvix.1.gz; do
  man -l "/usr/share/man/$page" > /dev/null || fail "the installed $page does not open"
done
version=$(dpkg-query -W -f='${Version}' mluvix)
[ "$(mluvix --version)" = "mluvix $version" ] || fail "mluvix --version: $(mluvix --version)"

pupil=$(new_user pupil)
# The pupil's speech-dispatcher: the system's configuration (the installed mluvix.conf with
# it), with sound through ALSA, whose default device is the file above.
as_user "$pupil" mkdir -p "/home/$pupil/.config"
as_user "$pupil" cp -r /etc/speech-dispatcher "/home/$pupil/.config/speech-dispatcher"
echo 'AudioOutputMethod "alsa"' | as_user "$pupil" tee -a \
  "/home/$pupil/.config/speech-dispatcher/speechd.conf" > /dev/null
as_user "$pupil" spd-say -O > "$work/modules" 2>&1 || { cat "$work/modules"; fail "spd-say -O"; }
grep -qx ' *mluvix' "$work/modules" || { cat "$work/modules"; fail "spd-say -O lists no mluvix"; }
as_user "$pupil" timeout 60 spd-say -w -o mluvix -l cs "Dobrý den, tady Mluvix." ||
  fail "spd-say -o mluvix"
as_user "$pupil" spd-say -S > /dev/null 2>&1 || true  # the user's server ends
played=$(stat -c %s "/home/$pupil/played.raw" 2> /dev/null || echo 0)
[ "$played" -gt 22050 ] || fail "spd-say -o mluvix played $played bytes"

say "$pupil" male
settings=/home/$pupil/.config/mluvix/vetra.ini
[ ! -e "$settings" ] || fail "settings written for a user who chose nothing: $(cat "$settings")"
# The pupil chooses the other voice in the own settings file.
as_user "$pupil" mkdir -p "/home/$pupil/.config/mluvix"
printf '[Voice]\nName=Female\n' | as_user "$pupil" tee "$settings" > /dev/null
say "$pupil" female
grep -qx 'Name=Female' "$settings" || fail "the user's choice was not kept"
cmp -s "/home/$pupil/male.wav" "/home/$pupil/female.wav" && fail "the user's voice was not used"

# 2. A teacher who has run the engine before, and chose nothing; then the administrator makes
# Female the school's voice.
teacher=$(new_user teacher)
say "$teacher" before
cmp -s "/home/$pupil/male.wav" "/home/$teacher/before.wav" || fail "the default voice differs"
grep -q '^;Name=Male' /etc/mluvix/vetra.ini || fail "the system's file does not show the default"
sed -i 's/^;Name=Male/Name=Female/' /etc/mluvix/vetra.ini
say "$teacher" after
cmp -s "/home/$pupil/female.wav" "/home/$teacher/after.wav" ||
  fail "the administrator's voice did not reach a user who ran the engine before"
[ ! -e "/home/$teacher/.config/mluvix/vetra.ini" ] || fail "settings written for the teacher"

# 3. The whole game.
apt_get install "$(deb hadanka)" > "$work/install-game.log" ||
  { cat "$work/install-game.log"; fail "apt-get install (the game)"; }
for f in /usr/bin/hadanka /usr/share/hadanka/sound/open.wav /usr/share/applications/hadanka.desktop \
         /usr/share/metainfo/org.mluvix.hadanka.metainfo.xml; do
  [ -e "$f" ] || fail "not installed: $f"
done
[ "$(hadanka --version)" = "hadanka $version" ] || fail "hadanka --version"
status=0
as_user "$pupil" env MLUVIX_AUDIO_DEVICE=null xvfb-run -a -s "-screen 0 1024x768x24" timeout 5 \
  hadanka > "$work/game.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/game.log"; fail "the game ended with status $status"; }

# 4. Purge: the users' own files stay, nothing of the packages does.
for u in "${users[@]}"; do stop_processes_of "$u"; done
apt_get purge "${packages[@]}" > "$work/remove.log" || { cat "$work/remove.log"; fail "apt-get purge"; }
traces > "$work/after"
diff "$work/before" "$work/after" || fail "left behind after purge (above)"
[ -f "$settings" ] && [ -f "/home/$pupil/male.wav" ] || fail "purge removed a user's own files"
echo "install_package: the engine alone spoke through speech-dispatcher, the administrator's" \
  "voice reached a returning user, the game ran, purge left only the users' files"
