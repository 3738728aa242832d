#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time on a copy of
# its seed corpus. Any finding (crash, failed property, a whole run over a
# second of processor time plus a share per line written and per unit of
# counted search work, timeout, leak)
# makes the script exit non-zero and leaves the reproducer in the printed
# place. The whole-run seeds hold
# the degenerate cells that fuzzing once found slow.
#
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_TARGETS   space-separated subset of targets (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz
cmake --build --preset fuzz -j2

targets=${FUZZ_TARGETS:-$(for f in fuzz/fuzz_*.cpp; do basename "$f" .cpp; done)}
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin_fuzz.XXXXXX")
echo "fuzzing ${seconds}s per target; corpora and reproducers under $work"

failed=()
for t in $targets; do
  bin=build/fuzz/$t
  corpus=$work/$t/corpus
  artifacts=$work/$t/artifacts
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  extra=()
  # The whole-run target writes the tool's standard error into a file of its
  # own; libFuzzer's messages go to a copy of the real one.
  if [ "$t" = fuzz_run ]; then
    extra+=(-close_fd_mask=2 -max_len=8192)
  fi
  echo "== $t"
  if "$bin" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "${extra[@]}" "$corpus" >"$work/$t/log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$work/$t/log" || true
  else
    failed+=("$t")
    tail -n 60 "$work/$t/log"
    for a in "$artifacts"/*; do
      [ -f "$a" ] || continue
      echo "reproducer $a:"
      od -An -tx1 -v "$a" | head -n 40
    done
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
rm -rf "$work"
echo "fuzzing: no findings"
