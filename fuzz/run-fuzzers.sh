#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ (one per fuzz/NAME.cpp, built as
# BUILD_DIR/fuzz/fuzz_NAME) for a bounded time, seeded from its committed
# corpus (fuzz/corpus/NAME/) with its dictionary. Any crash, leak, sanitizer
# report, timeout (one input over 10 s) or out-of-memory (over 2 GiB) fails
# the run; the input that did it is kept in the work folder and named in the
# output, to become a regression fixture.
#
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS_PER_HARNESS]   (default 60, or FUZZ_SECONDS)
#
# The test command runs each harness for a few seconds: the committed corpus
# replays every known fault, and a short search finds the shallow new ones.
# A longer search (60 s, 5 min) is for a change to a reader. FUZZ_JOBS
# harnesses run at once (default: one per core).
#
# The committed corpora are read, never grown: new inputs go to the work folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS]}"
seconds="${2:-${FUZZ_SECONDS:-60}}"
jobs="${FUZZ_JOBS:-$(nproc)}"
work="${FUZZ_WORK:-$build/fuzz-work}"
mkdir -p "$work"

# A harness's own dictionary (fuzz/dict/NAME.dict) or the one of its family.
dictionary_of() {
  if [ -f "$here/dict/$1.dict" ]; then
    echo "$here/dict/$1.dict"
    return
  fi
  case "$1" in
    parameter_file) echo "$here/dict/parameters.dict" ;;
    molden | fchk | cube | wfn | wfx | mkl) echo "$here/dict/gaussian.dict" ;;
    *) echo "$here/dict/mopac.dict" ;;
  esac
}

# One harness; its status in the work folder, its report in its log.
fuzz_one() {
  local harness="$1" program="$build/fuzz/fuzz_$1" corpus=()
  mkdir -p "$work/$harness/corpus" "$work/$harness/findings"
  rm -f "$work/$harness/status"
  if [ ! -x "$program" ]; then
    echo "run-fuzzers: $program is missing" > "$work/$harness/log.txt"
    echo 127 > "$work/$harness/status"
    return
  fi
  [ -d "$here/corpus/$harness" ] && corpus=("$here/corpus/$harness")
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  LSAN_OPTIONS=suppressions="$here/../tests/lsan-suppressions.txt" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -dict="$(dictionary_of "$harness")" -artifact_prefix="$work/$harness/findings/" \
      -print_final_stats=1 "$work/$harness/corpus" "${corpus[@]}" \
      > "$work/$harness/log.txt" 2>&1
  echo $? > "$work/$harness/status"
}

harnesses=()
for source in "$here"/*.cpp; do
  harnesses+=("$(basename "$source" .cpp)")
done
echo "== ${#harnesses[@]} harnesses for ${seconds}s each, $jobs at a time"
running=0
for harness in "${harnesses[@]}"; do
  fuzz_one "$harness" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=()
for harness in "${harnesses[@]}"; do
  status="$(cat "$work/$harness/status" 2>/dev/null || echo 1)"
  echo "== fuzz_$harness (exit $status)"
  tail -n 12 "$work/$harness/log.txt"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/$harness/findings")" ]; then
    echo "run-fuzzers: fuzz_$harness failed (exit $status); findings in $work/$harness/findings:" >&2
    ls -l "$work/$harness/findings" >&2
    failed+=("$harness")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzzers: ${#failed[@]} failed: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzzers: every harness ran clean for ${seconds}s"
