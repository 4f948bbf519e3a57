# Every tracked C++ file laid out as the committed .clang-format says. Runs
# first: it needs no build and names each misformatted line.
set -euo pipefail
mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "Not formatted with $(clang-format --version); format them with:" >&2
  echo "  git ls-files -- '*.h' '*.cpp' | xargs clang-format -i" >&2
  exit 1
fi
