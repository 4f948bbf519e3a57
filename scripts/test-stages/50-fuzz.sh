# Every fuzz target for a bounded time under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the committed seeds. A finding
# fails the stage and leaves its input in build/fuzz/findings/. FUZZ_SECONDS
# sets the time per target (docs/fuzzing.md has the longer runs).
set -euo pipefail
seconds="${FUZZ_SECONDS:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzzers
mkdir -p build/fuzz/findings build/fuzz/logs
for seeds in Fuzz/Corpus/*/; do
  target="$(basename "$seeds")"
  if [ ! -x "build/fuzz/bin/$target" ]; then
    echo "Fuzz/Corpus/$target holds seeds, but no fuzz target $target was built" >&2
    exit 1
  fi
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  work="build/fuzz/corpus/$target"
  log="build/fuzz/logs/$target.log"
  mkdir -p "$work"
  # The module's own layout script is the best seed of the layout reader.
  [ "$target" = LayoutScriptFuzzer ] && cp Resources/*.vesk "$work"/ 2>/dev/null || true
  echo "--- $target for ${seconds}s" >&2
  if ! "build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
      "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$target found a fault; its input is in build/fuzz/findings/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$log" >&2 || true
done
