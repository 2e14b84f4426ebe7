#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each on its seeds: the list files
# of the list file's tests (tests/timer/data/*.dat) and what fuzz/corpus/<target> adds to them.
# The given number of seconds (default 60) is shared out among the targets. New inputs found go
# to a scratch folder, not into the committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
targets=(fuzz_profile fuzz_list_file)
per=$(( total / ${#targets[@]} ))
[ "$per" -ge 1 ] || per=1

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tests' folder holds their expected outputs beside the files, which are no inputs.
mkdir -p "$scratch/seeds"
cp tests/timer/data/*.dat "$scratch/seeds/"
for t in "${targets[@]}"; do
  corpora=("$scratch/$t" "$scratch/seeds")
  if [ -d "fuzz/corpus/${t#fuzz_}" ]; then corpora+=("fuzz/corpus/${t#fuzz_}"); fi
  mkdir -p "$scratch/$t"
  echo "== $t for ${per} s"
  build-fuzz/bin/"$t" -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/$t-" "${corpora[@]}" 2>"$scratch/$t.log" || {
    tail -n 40 "$scratch/$t.log"
    for a in "$scratch/$t"-*; do [ -e "$a" ] && cp "$a" build-fuzz/ && echo "crash input kept: build-fuzz/$(basename "$a")"; done
    exit 1
  }
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$scratch/$t.log" || true
done
