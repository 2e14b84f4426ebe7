#!/usr/bin/env bash
# Installs what is missing, checks the includes against the folders' arrows, the layout against
# .clang-format and the names ARCHITECTURE.md cites against the tree, builds everything and runs
# every test: the full build, its window under weston (Wayland), the Qt-free parts under
# AddressSanitizer + UndefinedBehaviorSanitizer, the serial and device parts under
# ThreadSanitizer, and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

# Any failing step ends the run; the last line then says which stage it was in and how long
# each stage before it took.
stage="installing dependencies"
started=$SECONDS
stage_started=$SECONDS
times=""
lap() { times+="${times:+, }${stage} $((SECONDS - stage_started)) s"; }
begin() {
  lap
  stage=$1
  stage_started=$SECONDS
  echo "== $1"
}
finish() {
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "== FAILED (exit $rc) in: ${stage}, after $((SECONDS - started)) s${times:+ (${times})}"
  fi
}
trap finish EXIT

scripts/deps.sh
jobs=$(nproc)

begin "layering check (includes against the folders' arrows)"
scripts/check-layers.sh

begin "format check (clang-format, include style)"
scripts/check-format.sh

begin "names check (what ARCHITECTURE.md cites is in the tree)"
scripts/check-architecture-names.sh

# The checks above are also ctest tests (label layers) for a plain ctest run; here they ran once.
# The window-manager tests skip on a machine without Xvfb and openbox, the screen-reader test
# without pyatspi and the accessibility bus; here deps.sh has installed them, so a missing one is
# a failure.
begin "build and test (default preset)"
export PELKAM_REQUIRE_WINDOW_MANAGER=1
export PELKAM_REQUIRE_SCREEN_READER=1
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs" -LE 'layers|wayland'

# The same build's window under a Wayland compositor: weston nested on Xvfb, the program with
# DISPLAY unset so that Qt cannot fall back to X11.
begin "window flows under weston (Wayland)"
PELKAM_REQUIRE_WAYLAND=1 ctest --preset default -j "$jobs" -L wayland

begin "Qt-free tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -LE layers

begin "serial and device tests under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j "$jobs" -L 'serial|device'

if [ -x scripts/fuzz.sh ] && command -v clang++ >/dev/null; then
  begin "fuzzing (30 s at most)"
  scripts/fuzz.sh 25
fi

lap
echo "== all tests passed in $((SECONDS - started)) s (${times})"
