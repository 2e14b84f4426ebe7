#!/usr/bin/env bash
# Fails when ARCHITECTURE.md cites a file, folder, program, class, function, member or flag that
# the tree does not have: every name in backticks, and the files, folders and names of its
# folder map.
# usage: scripts/check-architecture-names.sh [DOCUMENT]   (exit 0: every name it cites exists)
set -euo pipefail
cd "$(dirname "$0")/.."
doc=${1:-ARCHITECTURE.md}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tree: what git tracks (and new files it does not ignore), else every file but the builds'.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -co --exclude-standard | while read -r p; do
    if [ -e "$p" ]; then echo "$p"; fi
  done >"$scratch/paths"
else
  find . -type f ! -path './build*' ! -path './.git/*' | sed 's|^\./||' | sort >"$scratch/paths"
fi
# A name exists when the code, the build or the scripts use it; the prose of the documents does
# not count, or a name could stand on its own citation.
grep -vE '\.md$|^docs/' "$scratch/paths" >"$scratch/sources"
xargs -d '\n' grep -IohE '[A-Za-z_][A-Za-z0-9_]*' <"$scratch/sources" | sort -u >"$scratch/words"
xargs -d '\n' grep -IohE '[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)+' \
  <"$scratch/sources" | sort -u >"$scratch/qualified"
# Programs and libraries the build makes.
xargs -d '\n' grep -hoE 'add_(executable|library)\([A-Za-z0-9_.-]+' \
  < <(grep -E '(^|/)CMakeLists\.txt$|\.cmake$' "$scratch/sources") |
  sed -E 's/.*\(//' | sort -u >"$scratch/targets"

# Each cited name is looked up, so the words are held in memory, not searched for each one.
declare -A word_set=()
mapfile -t word_list <"$scratch/words"
for word in "${word_list[@]}"; do word_set[$word]=1; done
has_word() { [ -n "${word_set[$1]+x}" ]; }
has_prefix() { grep -q -- "^$1" "$scratch/words"; }
has_text() { xargs -d '\n' grep -IqF -- "$1" <"$scratch/sources"; }
has_path() { grep -qxF -- "$1" "$scratch/paths" || grep -q -- "^$1/" "$scratch/paths"; }

# A file or folder named by its path from the top, from src/, or by its name alone (`output.h`):
# some file of the tree has that path, or ends with it. build/bin/X is a program the build makes.
path_exists() {
  local p=${1%/}
  case $p in
    build/bin/*) grep -qxF -- "${p#build/bin/}" "$scratch/targets"; return ;;
  esac
  has_path "$p" || has_path "src/$p" || grep -qE -- "(^|/)${p//./\\.}(/|$)" "$scratch/paths"
}

# A pattern of the folder map (cp932.*, icons/) in its folder, or in a folder below it.
map_entry_exists() {
  local dir=$1 entry=$2 re
  re=$(sed -e 's/[.]/\\./g' -e 's/\\\.\*$/\\.[^\/]+/' -e 's|/$|/.+|' <<<"$entry")
  grep -qE -- "^${dir}(.*/)?${re}$" "$scratch/paths"
}

# A::B: the tree writes A::B, or the file that declares A holds B.
qualified_exists() {
  local name=$1 owner member
  grep -qxF -- "$name" "$scratch/qualified" && return 0
  owner=${name%::*}
  owner=${owner##*::}
  member=${name##*::}
  xargs -d '\n' grep -IlE -- "\b(class|struct|enum class|enum|namespace)[[:space:]]+$owner\b" \
    <"$scratch/sources" 2>/dev/null | xargs -r -d '\n' grep -qw -- "$member"
}

missing=0
cited=0
report() {
  echo "$doc:$1: \`$2\` names nothing in the tree"
  missing=$((missing + 1))
}

# One name in backticks.
check_span() {
  local line=$1 span=$2 name token
  cited=$((cited + 1))
  name=${span%%(*}     # a call: the function's name
  name=${name%%<*}     # a template: its name
  case $name in
    '$'* | '~'* | /*) # the user's or the system's paths: the variable they start with
      name=${name#\$}
      name=${name%%/*}
      if [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] && ! has_word "$name"; then
        report "$line" "$span"
      fi
      return 0
      ;;
  esac
  if [[ $name =~ ^[A-Za-z0-9_.*-]*(/[A-Za-z0-9_.*-]*)+$ ||
        $name =~ ^[A-Za-z0-9_-]+\.(cpp|h|sh|py|txt|cmake|json|desktop|[1-9])$ ]]; then
    path_exists "$name" || report "$line" "$span"
  elif [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)+$ ]]; then
    qualified_exists "$name" || report "$line" "$span"
  elif [[ $name =~ ^([A-Za-z_][A-Za-z0-9_]*)\.\.\.$ ]]; then
    has_prefix "${BASH_REMATCH[1]}" || report "$line" "$span"
  elif [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
    has_word "$name" || report "$line" "$span"
  else
    # Words: a command line, a flag, a file the program writes. Each name and flag in it.
    for token in $span; do
      token=${token%%[(\"\',]*}
      if [[ $token =~ ^--?[a-z][a-z0-9-]*$ ]]; then
        has_text "$token" || report "$line" "$span"
      elif [[ $token =~ ^[A-Za-z_][A-Za-z0-9_.-]*$ && ! $token =~ ^[A-Z]+$ ]]; then
        has_text "$token" || report "$line" "$span"
      fi
    done
  fi
}

# The folder map: the fenced block. A line that starts at the margin names a folder; the names
# after it are files and folders in it, classes and constants.
check_map_line() {
  local line=$1 text=$2 token dir
  if [[ $text =~ ^([A-Za-z][^[:space:]]*/)[[:space:]] ]]; then
    map_dir=${BASH_REMATCH[1]}
    [[ $map_dir == *'<'* ]] && map_dir=${map_dir%%<*}
    [ -z "$map_dir" ] || has_path "${map_dir%/}" || report "$line" "$map_dir"
    text=${text#"${BASH_REMATCH[1]}"}
  elif [[ $text =~ ^([A-Za-z][^[:space:],]*)[,[:space:]] ]]; then
    # A line of entries from the top (man/, cmake/Packaging.cmake; cmake/changelog).
    map_dir=""
    cited=$((cited + 1))
    path_exists "${BASH_REMATCH[1]}" || report "$line" "${BASH_REMATCH[1]}"
  fi
  local files='(^|[[:space:](,])[A-Za-z][A-Za-z0-9_./-]*(\.\*|\.(cpp|h|sh|py|desktop|cmake)|/)'
  for token in $(grep -oE "$files" <<<"$text" | sed -E 's/^[[:space:](,]//'); do
    cited=$((cited + 1))
    dir=$map_dir
    [[ $token == */* && $token != */ ]] && dir=""
    [[ $token == */*/ ]] && dir=""
    map_entry_exists "$dir" "$token" || path_exists "$token" || report "$line" "$token"
  done
  # Classes, constants and functions: CName, kName, MixedCase, NAME_WITH_PARTS.
  local names='\b(C[A-Z]\w*|k[A-Z]\w*|[A-Z][a-z0-9]+[A-Z]\w*|[A-Z][A-Z0-9]*_[A-Z0-9_]+)\b'
  for token in $(grep -oE "$names" <<<"$text"); do
    cited=$((cited + 1))
    has_word "$token" || report "$line" "$token"
  done
}

fenced=0
map_dir=""
nr=0
while IFS= read -r text || [ -n "$text" ]; do
  nr=$((nr + 1))
  if [[ $text == '```'* ]]; then
    fenced=$((1 - fenced))
    continue
  fi
  if [ "$fenced" -eq 1 ]; then
    check_map_line "$nr" "$text"
    continue
  fi
  ticks=${text//[^\`]/}
  if [ $((${#ticks} % 2)) -ne 0 ]; then
    echo "$doc:$nr: a name in backticks is cut by the end of the line"
    missing=$((missing + 1))
  fi
  rest=$text
  while [[ $rest =~ \`([^\`]+)\` ]]; do
    rest=${rest#*"${BASH_REMATCH[0]}"}
    check_span "$nr" "${BASH_REMATCH[1]}"
  done
done <"$doc"

if [ "$missing" -ne 0 ]; then
  echo "architecture names: $missing of $cited names in $doc are not in the tree"
  exit 1
fi
echo "architecture names: all $cited names in $doc are in the tree"
