# Requests from many threads at once, and verify's pipeline of threads, under
# ThreadSanitizer (the pipeline's test builds only the analysis library of the
# host: the whole host would pass the test command's time on two cores).
set -euo pipefail
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target ConcurrencyTests SoundCheckTests
ctest --preset tsan
