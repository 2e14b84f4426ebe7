#!/usr/bin/env bash
# Tries pelkam without hardware: the simulated interface device on a pseudo-terminal as COM1,
# in a scratch working directory. The simulator's report of each timer code it receives is
# shown here while the program runs; it stops when the program ends.
# usage: scripts/run-demo.sh [pelkam-devsim options, e.g. --behaviour silent]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no display (DISPLAY and WAYLAND_DISPLAY are empty); run it inside a desktop session"
  exit 1
fi

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pelkam pelkam-devsim

work=$(mktemp -d "${TMPDIR:-/tmp}/pelkam-demo.XXXXXX")
sim_pid=""
tail_pid=""
cleanup() {
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

"$root/build/bin/pelkam-devsim" --log "$work/devsim.log" "$@" >"$work/devsim.out" 2>&1 &
sim_pid=$!
slave=""
for _ in $(seq 100); do
  slave=$(head -n 1 "$work/devsim.out" 2>/dev/null || true)
  [ -n "$slave" ] && [ -e "$slave" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/devsim.out"; echo "run-demo: pelkam-devsim ended"; exit 1; }
  sleep 0.1
done
[ -n "$slave" ] && [ -e "$slave" ] || { echo "run-demo: pelkam-devsim printed no terminal path"; exit 1; }

echo "run-demo: simulated device on $slave (COM1); working directory $work"
tail -n +2 -f "$work/devsim.out" &
tail_pid=$!

# Only COM1 leads somewhere; the other port names point at nothing and the system's own serial
# ports are off, so choosing another port in the settings dialog shows "未接続" instead of
# opening a real one.
status=0
(cd "$work" && PELKAM_NO_SYSTEM_PORTS=1 PELKAM_COM1="$slave" PELKAM_COM2=/nonexistent/pelkam-com2 \
   PELKAM_COM3=/nonexistent/pelkam-com3 PELKAM_COM4=/nonexistent/pelkam-com4 \
   "$root/build/bin/pelkam") || status=$?
echo "run-demo: pelkam ended ($status); settings and list are in $work"
exit "$status"
