#!/usr/bin/env bash
# Fails when a file of src/, sim/ or tools/ includes a folder its own folder may not use: the
# arrows below, followed through (ui may use serial, since ui -> device -> serial), and when a
# file of src/ outside serial/ includes a terminal's system header. The window layer's wings
# (src/ui/app, src/ui/dialogs, src/ui/widgets) are folders of their own here, src/ui's top
# (the main window and its parts) another.
# usage: scripts/check-layers.sh   (exit 0: every #include "..." follows the arrows)
set -euo pipefail
cd "$(dirname "$0")/.."

# The arrows: ui -> device -> serial -> platform, and device, ui -> timer -> platform; res serves
# ui only. Inside ui: the start-up (ui/app) runs the main window (ui), which opens the dialogs
# (ui/dialogs), which are made of the widgets (ui/widgets); every wing reaches what ui may use
# through the widgets. sim/ (what does not ship) and tools/ (pelkam-code) stand on the core and
# no folder of src/ may use them; neither uses the other, nor ui. Nothing here may use tests/.
# folder   the folders it may include besides itself
declare -A arrows=(
  [ui/app]="ui"
  [ui]="ui/dialogs"
  [ui/dialogs]="ui/widgets"
  [ui/widgets]="device timer res"
  [device]="serial timer"
  [serial]="platform"
  [timer]="platform"
  [platform]=""
  [res]=""
  [sim]="device"
  [tools]="device"
)

# Every folder a folder reaches along the arrows.
reach() {
  local from=$1 to
  for to in ${arrows[$from]}; do
    if [[ " $seen " != *" $to "* ]]; then
      seen+=" $to"
      reach "$to"
    fi
  done
}
declare -A allowed
for name in "${!arrows[@]}"; do
  seen=""
  reach "$name"
  allowed[$name]="$name$seen"
done

# The folder of a path of the tree (src/ui/x.cpp) or of an include (ui/x.h, sim/x.h), in $folder;
# in ui, the wing (ui/dialogs/x.h: ui/dialogs).
folder_of() {
  folder=${1#src/}
  if [[ $folder == ui/*/* ]]; then
    folder=${folder#ui/}
    folder=ui/${folder%%/*}
  else
    folder=${folder%%/*}
  fi
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -co --exclude-standard -- src sim tools | grep -E '\.(h|cpp)$' || true)
else
  files=$(find src sim tools -name '*.h' -o -name '*.cpp' | sort)
fi

bad=0
count=0
while IFS=: read -r file line target; do
  count=$((count + 1))
  # A name without a folder is a file beside this one (or moc's output for it).
  [[ $target == */* ]] || continue
  folder_of "$file"
  own=$folder
  folder_of "$target"
  to=$folder
  if [ -z "${allowed[$to]+x}" ] && [ "$to" != tests ]; then
    echo "$file:$line: includes \"$target\", which is in no folder of src/, sim/ or tools/"
    bad=$((bad + 1))
  elif [[ " ${allowed[$own]} " != *" $to "* ]]; then
    echo "$file:$line: $own includes \"$target\"; $own may include only: ${allowed[$own]}"
    bad=$((bad + 1))
  fi
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $files |
         sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/')

# The terminal's system headers belong to the serial line: in src/ only serial/ talks to a tty.
while IFS=: read -r file line target; do
  count=$((count + 1))
  folder_of "$file"
  if [ "$folder" != serial ]; then
    echo "$file:$line: includes <$target>, which only src/serial may use"
    bad=$((bad + 1))
  fi
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(termios|asm/termbits|linux/serial|sys/ioctl)\.h>' \
           $(grep '^src/' <<<"$files") |
         sed -E 's/^([^:]+):([0-9]+):[^<]*<([^>]+)>.*/\1:\2:\3/')

if [ "$bad" -ne 0 ]; then
  echo "layers: $bad of $count includes go against the arrows"
  exit 1
fi
echo "layers: all $count includes of $(wc -w <<<"$files") files follow the arrows"
