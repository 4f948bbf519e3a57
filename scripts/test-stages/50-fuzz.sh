# Every fuzz target for a bounded time under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the committed seeds. A finding
# fails the stage and leaves its input in build/fuzz/findings/. FUZZ_SECONDS
# sets the time per target (docs/fuzzing.md has the longer runs).
set -euo pipefail
seconds="${FUZZ_SECONDS:-30}"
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

# Each copy of the module with a planted fault (Fuzz/PlantedFaults.cmake) must
# make ImportEntryFuzzer report the promise the fault breaks, from the seeds
# alone and within FUZZ_PLANT_SECONDS; a copy that passes means the fuzz target
# has gone blind to that fault.
plant_seconds="${FUZZ_PLANT_SECONDS:-60}"
while IFS='|' read -r name module promise; do
  [ -n "$name" ] || continue
  work="build/fuzz/planted/$name"
  log="build/fuzz/logs/$name.log"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  echo "--- ImportEntryFuzzer against $name, up to ${plant_seconds}s" >&2
  if IMPORT_ENTRY_FUZZER_MODULE="$module" build/fuzz/bin/ImportEntryFuzzer \
      -max_total_time="$plant_seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" Fuzz/Corpus/ImportEntryFuzzer \
      >"$log" 2>&1; then
    echo "ImportEntryFuzzer did not find the planted fault $name in ${plant_seconds}s" >&2
    exit 1
  fi
  if ! grep -qF "broken promise: $promise" "$log"; then
    tail -n 60 "$log" >&2
    echo "ImportEntryFuzzer stopped on $name, but not with \"$promise\"" >&2
    exit 1
  fi
  runs="$(grep -m1 -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || true)"
  echo "found after ${runs:-?} runs: $promise" >&2
done <build/fuzz/PlantedFaults.txt
