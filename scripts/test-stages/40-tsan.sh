# Requests from many threads at once under ThreadSanitizer.
set -euo pipefail
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target ConcurrencyTests
ctest --preset tsan
