#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, unpacks it into a scratch root and
# runs the command-line tool from there.
# usage: scripts/package-test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/pelkam_*.deb | head -n 1)
dpkg -x "$deb" "$root"

for f in usr/bin/pelkam usr/bin/pelkam-code usr/bin/pelkam-devsim \
         usr/share/applications/pelkam.desktop \
         usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/pelkam.png \
         usr/share/man/man1/{pelkam,pelkam-code,pelkam-devsim}.1; do
  [ -e "$root/$f" ] || { echo "package lacks $f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/pelkam.desktop" \
  || { echo "pelkam.desktop does not pass desktop-file-validate"; exit 1; }
# The window program needs the platform plugin and a Japanese font, which no library links.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 qt6-qpa-plugins fonts-noto-cjk; do
  grep -q "$d" <<<"$depends" || { echo "package does not depend on $d: $depends"; exit 1; }
done

"$root/usr/bin/pelkam-code" --help | grep -q '^  encode ENTRY' \
  || { echo "pelkam-code --help from the package did not print the usage"; exit 1; }

# The code of a Wednesday 21:00-21:54 recording on channel 4, code A.
expected="85 EB"
frame() { echo -n " 25 50 25 50 25 50 25 15 25 15 25 50 25 50 25 50 $1 25 00"; }
expected+=$(frame "25 15 25 15 25 15 25 15 25 50 25 15 25 15 25 15"); expected+=" 05 00"
expected+=$(frame "25 15 25 15 25 15 25 15 25 15 25 15 25 50 25 15"); expected+=" 05 00"
expected+=$(frame "25 50 25 50 25 15 25 15 25 15 25 15 25 15 25 15"); expected+=" 05 00"
expected+=$(frame "25 50 25 15 25 15 25 15 25 15 25 50 25 15 25 50"); expected+=" 05 00"
expected+=$(frame "25 15 25 15 25 15 25 15 25 15 25 15 25 15 25 15"); expected+=" 05 00"
expected+=$(frame "25 50 25 15 25 15 25 15 25 15 25 50 25 15 25 50"); expected+=" 05 00"
expected+=$(frame "25 15 25 15 25 50 25 15 25 50 25 15 25 50 25 15"); expected+=" 05 00"
expected+=$(frame "25 15 25 15 25 50 25 15 25 15 25 15 25 15 25 15"); expected+=" 40 00"

got=$("$root/usr/bin/pelkam-code" encode --variant 0 --day 3 --start-hour 21 --start-minute 0 \
      --end-hour 21 --end-minute 54 --channel 4 --ab-code 0)
if [ "$got" != "$expected" ]; then
  echo "pelkam-code encode from the package printed:"; echo "$got"
  echo "expected:"; echo "$expected"
  exit 1
fi
echo "package $(basename "$deb") unpacks and runs"
