#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ for a bounded time, seeded from its
# committed corpus (fuzz/corpus/<harness>/) with its dictionary. Any crash,
# leak, sanitizer report, timeout (one input over 10 s) or out-of-memory
# (over 2 GiB) fails the run; the input that did it is kept in the work
# folder and named in the output, to become a regression fixture.
#
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS_PER_HARNESS]   (default 60)
#
# The committed corpora are read, never grown: new inputs go to the work folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS]}"
seconds="${2:-${FUZZ_SECONDS:-60}}"
work="${FUZZ_WORK:-$build/fuzz-work}"
mkdir -p "$work"

dictionary_of() {
  case "$1" in
    parameter_file) echo "$here/dict/parameters.dict" ;;
    molden | fchk | cube | mkl | wfn | wfx) echo "$here/dict/gaussian.dict" ;;
    *) echo "$here/dict/mopac.dict" ;;
  esac
}

failed=()
for harness in classic_reader parameter_file frontier_lookup conversion mopac_out mopac_aux molden fchk cube mkl wfn wfx; do
  program="$build/fuzz/fuzz_$harness"
  if [ ! -x "$program" ]; then
    echo "run-fuzzers: $program is missing" >&2
    failed+=("$harness")
    continue
  fi
  mkdir -p "$work/$harness/corpus" "$work/$harness/findings"
  echo "== fuzz_$harness for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  LSAN_OPTIONS=suppressions="$here/../tests/lsan-suppressions.txt" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -dict="$(dictionary_of "$harness")" -artifact_prefix="$work/$harness/findings/" \
      -print_final_stats=1 "$work/$harness/corpus" "$here/corpus/$harness" \
      > "$work/$harness/log.txt" 2>&1
  status=$?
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
