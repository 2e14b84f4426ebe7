#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format makes it with the repository's
# .clang-format (Debian 12's clang-format 14), includes a Qt header without its module
# (<QLabel> instead of <QtWidgets/QLabel>), or includes one of ours without its path from the top
# ("line_fixture.h" instead of "tests/device/line_fixture.h"; moc's output is the exception).
# usage: scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
ok=1
clang-format --dry-run -Werror "${files[@]}" || ok=0
if grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*>' "${files[@]}"; then
  echo "format: Qt headers are included with their module (<QtWidgets/QLabel>)"
  ok=0
fi
if grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+"' "${files[@]}" |
     grep -vE '"moc_[^"]+\.cpp"'; then
  echo "format: our headers are included by their path from the top (\"tests/ui/pixels.h\")"
  ok=0
fi
if [ "$ok" -ne 1 ]; then
  echo "format: put the files above right (clang-format -i FILE for the layout)"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them, Qt headers with their module, ours" \
  "with their path"
