#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, has lintian check it, unpacks it
# into a scratch root, checks its menu entry and its AppStream metadata, and runs the
# command-line tool from there.
# usage: scripts/package-test.sh BUILD_DIR [--hardened]
#   --hardened: the programs must carry the hardening of an optimised build
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
hardened=${2:-}
# Everything the test makes, lintian's temporary files too, goes into one scratch folder in the
# build folder: a run leaves nothing in /tmp.
scratch=$(mktemp -d "$build/package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
export TMPDIR=$scratch/tmp
mkdir "$root" "$TMPDIR"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/pelkam_*.deb | head -n 1)
dpkg -x "$deb" "$root"

# lintian's findings go to stdout; its complaint about running as root (CI does) is dropped.
if ! lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2); then
  echo "lintian finds errors or warnings in $(basename "$deb")"; exit 1
fi

doc=usr/share/doc/pelkam
# The desktop id, which the menu entry and the metadata of software centres are named by.
id=$(sed -n 's/^set(PELKAM_APP_ID \(.*\))$/\1/p' "$source/CMakeLists.txt")
[ -n "$id" ] || { echo "CMakeLists.txt sets no PELKAM_APP_ID"; exit 1; }
for f in usr/bin/pelkam usr/bin/pelkam-code usr/bin/pelkam-devsim \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/pelkam.png \
         usr/share/man/man1/{pelkam,pelkam-code,pelkam-devsim}.1.gz \
         $doc/copyright $doc/changelog.gz; do
  [ -e "$root/$f" ] || { echo "package lacks $f"; exit 1; }
done

# The copyright file is machine-readable and carries the licence of the source tree word for word.
copyright=$root/$doc/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || { echo "copyright is not in the machine-readable format"; exit 1; }
licence() { sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE"; }
from_copyright() { sed -n '/^License: MIT$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//'; }
diff <(licence) <(from_copyright) >/dev/null \
  || { echo "the licence in $doc/copyright differs from LICENSE:"; diff <(licence) <(from_copyright); exit 1; }
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$copyright" \
  || { echo "copyright does not name the holder of LICENSE"; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
zcat "$root/$doc/changelog.gz" > "$root/changelog"
[ "$(dpkg-parsechangelog -l "$root/changelog" -S Version)" = "$version" ] \
  || { echo "the newest changelog entry is not version $version"; exit 1; }

if [ "$hardened" = --hardened ]; then
  for p in pelkam pelkam-code pelkam-devsim; do
    bin=$root/usr/bin/$p
    # Captured before grep -q reads them: an early grep exit would fail the pipe under pipefail.
    dynamic=$(readelf -dW "$bin")
    segments=$(readelf -lW "$bin")
    grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || { echo "$p is not linked with -z now"; exit 1; }
    grep -q GNU_RELRO <<<"$segments" || { echo "$p is not linked with -z relro"; exit 1; }
    syms=$(readelf --dyn-syms -W "$bin")
    grep -q ' __stack_chk_fail' <<<"$syms" || { echo "$p has no stack protector"; exit 1; }
    grep -qE ' __[a-z]+_chk@' <<<"$syms" || { echo "$p calls no fortified function"; exit 1; }
  done
fi
desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || { echo "$id.desktop does not pass desktop-file-validate"; exit 1; }
# Started from the menu, the program keeps its files in the user's configuration folder.
grep -qx 'Exec=pelkam --config-home' "$desktop" || { echo "$id.desktop does not start pelkam --config-home"; exit 1; }
grep -q '^Keywords=.' "$desktop" || { echo "$id.desktop has no Keywords"; exit 1; }

# What software centres read: valid without a single finding, its id the desktop id, its
# launchable the menu entry the package installs, and its newest release this version.
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --strict "$metainfo" \
  || { echo "$id.metainfo.xml does not pass appstreamcli validate"; exit 1; }
grep -q "<id>$id</id>" "$metainfo" || { echo "$id.metainfo.xml does not have the id $id"; exit 1; }
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -n "$launchable" ] && [ -e "$root/usr/share/applications/$launchable" ] \
  || { echo "$id.metainfo.xml launches '$launchable', which the package does not install"; exit 1; }
release=$(grep -m 1 -o '<release version="[^"]*"' "$metainfo" | cut -d '"' -f 2)
[ "$release" = "$version" ] \
  || { echo "the newest release of $id.metainfo.xml is '$release', not $version"; exit 1; }
# The window program needs the platform plugin, Qt's Japanese texts and a Japanese font, which
# no library links; Qt's and libical's libraries (the calendar) come from what the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libical3 qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk; do
  grep -q "$d" <<<"$depends" || { echo "package does not depend on $d: $depends"; exit 1; }
done
# A pure Wayland session has no X11 to fall back to: Qt's Wayland plugin comes with the package
# where the system installs recommended packages (Debian's default).
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw "qt6-wayland" <<<"$recommends" \
  || { echo "package does not recommend qt6-wayland: $recommends"; exit 1; }

# Taken whole first: grep -q ends at the first match, and with pipefail the SIGPIPE of the
# usage's later writes would fail the check.
usage=$("$root/usr/bin/pelkam-code" --help) \
  || { echo "pelkam-code --help from the package failed"; exit 1; }
grep -q '^  encode ENTRY' <<<"$usage" \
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
