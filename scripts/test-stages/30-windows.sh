# The 64-bit Windows cross build and its whole test suite under Wine, in a Wine
# prefix inside the build tree. Bounded: no test may hang the stage.
set -euo pipefail
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
ctest --preset windows -j "$(nproc)" --timeout 600
