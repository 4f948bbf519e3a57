# Requests from many threads at once under ThreadSanitizer (verify's pipeline
# runs in the default and asan suites; building the whole host for this stage
# would pass the test command's time on two cores).
set -euo pipefail
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target ConcurrencyTests
ctest --preset tsan
