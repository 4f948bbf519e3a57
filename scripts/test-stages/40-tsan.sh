# Requests from many threads at once, and verify's pipeline, under ThreadSanitizer.
set -euo pipefail
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target ConcurrencyTests VerifyPipelineTests
ctest --preset tsan
