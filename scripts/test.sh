#!/usr/bin/env bash
# Runs every test: each stage in scripts/test-stages/, in order, stopping at the
# first that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
for stage in scripts/test-stages/*.sh; do
  echo "=== ${stage##*/}" >&2
  bash "$stage"
done
echo "All test stages passed." >&2
