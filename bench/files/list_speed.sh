#!/usr/bin/env bash
# Times `pelkam-code list FILE --save-to OUT` (load, one JSON line a row, save) on a list file
# of 100,000 rows against list_reference.py, a plain Python script that does the same reading
# and writing; the best of 5 runs each, and a check that both saved the same bytes.
#   bench/files/list_speed.sh [PELKAM-CODE [ROWS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../../build/bin/pelkam-code}
rows=${2:-100000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The list command opens no port; the ports point away from real devices all the same.
for n in 1 2 3 4; do export "PELKAM_COM$n=/nonexistent/pelkam-com$n"; done

python3 - "$dir/Pelkam.Dat" "$rows" <<'PY'
import sys
days = ["日", "月[毎]", "火[一週間後]", "日－土", "金[毎][三週間後]"]
lines = ["[Pelkam List]"]
for i in range(int(sys.argv[2])):
    cells = [days[i % 5], f"{i % 24}:30", "23:59", str(i % 99) if i % 3 else "BS5",
             "標準" if i % 2 else "３倍", "ﾋﾞｸﾀｰ1[A]", f"ドラマ 第{i}話"]
    lines.append(f"Timer{i}=" + ("-" if i % 10 == 9 else ",".join(cells)))
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode("cp932"))
PY

# Milliseconds of the fastest of 5 runs of the command; each run saves into a new file.
best_ms() {
  local best=""
  for _ in 1 2 3 4 5; do
    rm -f "$dir/out.dat"
    local t0 t1
    t0=$(date +%s%N)
    "$@" >"$dir/out.json"
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

tool_ms=$(best_ms "$tool" list "$dir/Pelkam.Dat" --now 2026-12-20T10:30 --save-to "$dir/out.dat")
mv "$dir/out.dat" "$dir/tool.dat"
python_ms=$(best_ms python3 "$here/list_reference.py" "$dir/Pelkam.Dat" "$dir/out.dat")
cmp -s "$dir/tool.dat" "$dir/out.dat" || { echo "list_speed: the two saved different files" >&2; exit 1; }
printf '%d rows, %d KB\n' "$rows" $(($(stat -c %s "$dir/Pelkam.Dat") / 1024))
printf '%-22s %6d ms\n' "pelkam-code list" "$tool_ms" "list_reference.py" "$python_ms"
