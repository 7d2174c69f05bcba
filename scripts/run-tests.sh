#!/usr/bin/env bash
# Installs, builds and runs every test. Each configuration is built once, and
# only with what it runs:
#
#   tests     RelWithDebInfo, everything (the window, the man pages, the
#             package, the benchmarks): every ctest test
#   o3        -O3, the surface tests and the command line: the classic scenes
#             byte for byte and the smooth meshes identical to the -O2 ones
#   tsan      ThreadSanitizer, the surface and writer tests (the threaded walk)
#   sanitize  AddressSanitizer + UndefinedBehaviorSanitizer at -O1, the core
#             and the command line without the window: every ctest test
#   fuzz      clang, the libFuzzer harnesses (also ASan + UBSan), each
#             FUZZ_SECONDS long (default 10; FUZZ_SECONDS=60 or 300 searches deeper)
#
# Aimed at under 25 minutes on a 2-core machine (it took 45 when every stage
# built everything and each fuzzer ran a minute). Each stage's clock and
# processor time is printed at the end. STAGES="tests fuzz" runs some only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run build test
jobs=$(nproc)
stages="${STAGES:-tests o3 tsan sanitize fuzz}"
timings=()
started=$SECONDS
stage_started=$SECONDS
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
read_cpu() { # cpu_now: the processor time of every finished child so far, in seconds
  times > "$times_file" # in this shell: a pipe or $(...) would ask a fresh subshell
  cpu_now=$(tail -n 1 "$times_file" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
}
read_cpu
stage_cpu=$cpu_now
# Each stage's time on the clock and its processor time: on a busy machine
# the second, divided by the cores, estimates the clock time of a quiet one.
stage_done() { # name
  read_cpu
  local cpu=$((cpu_now - stage_cpu))
  timings+=("$(printf '%-9s %3d min %02d s  (processor %3d min %02d s)' "$1" \
    $(((SECONDS - stage_started) / 60)) $(((SECONDS - stage_started) % 60)) $((cpu / 60)) $((cpu % 60)))")
  stage_started=$SECONDS
  stage_cpu=$cpu_now
}
wanted() { [[ " $stages " == *" $1 "* ]]; }
# Line tables only (-g1): a failure's stack still names files and lines, and
# the compiler's time, most of the command's, falls by a third (the code
# generated is the same as with -g).
relwithdebinfo="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

if wanted tests; then
  cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$relwithdebinfo" -DORBISCRIBE_BUILD_BENCHMARKS=ON
  cmake --build build/tests -j "$jobs"
  ctest --test-dir build/tests --output-on-failure -j "$jobs"
  stage_done tests
fi

# The surface tests, the classic scenes and the smooth surface's meshes at
# -O3 as well: GCC 12 has lost stores at -O2 and -O3 (its points-to analysis
# of a loop over a braced list of member addresses) where only inlining at
# one level showed it, so both levels run the code that writes the meshes.
if wanted o3; then
  cmake -S . -B build/o3 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3 -DNDEBUG" \
    -DORBISCRIBE_BUILD_GUI=OFF -DORBISCRIBE_BUILD_MANPAGES=OFF
  cmake --build build/o3 -j "$jobs" --target surface_tests orbiscribe-cli
  build/o3/tests/surface/surface_tests
  tests/corpus/classic-corpus.sh "$PWD/build/o3/src/cli/orbiscribe-cli"
  if [[ -x build/tests/src/cli/orbiscribe-cli ]]; then
    o3work="$(mktemp -d)"
    mkdir "$o3work/tests" "$o3work/o3"
    for kind in obj ply glb pov; do
      for level in tests o3; do
        "build/$level/src/cli/orbiscribe-cli" tests/data/benzene.mno --mo homo --scale 6 --surface smooth --quiet \
          -o "$o3work/$level/benzene.$kind"
      done
    done
    diff -r "$o3work/tests" "$o3work/o3"
    rm -rf "$o3work"
  fi
  stage_done o3
fi

if wanted tsan; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$relwithdebinfo" -DORBISCRIBE_SANITIZE_THREADS=ON \
    -DORBISCRIBE_BUILD_GUI=OFF -DORBISCRIBE_BUILD_MANPAGES=OFF
  cmake --build build/tsan -j "$jobs" --target surface_tests outputs_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/surface/surface_tests
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/outputs/outputs_tests
  stage_done tsan
fi

# -O1 rather than -O0: the sanitizers see the same faults (assertions stay
# on), and the tests that walk whole lattices run several times faster.
# Left out here, as they add no code under the sanitizers that the others do
# not run: the outside judges (their time goes to POV-Ray, chromium, assimp,
# Open Babel; the writers they judge run in outputs_tests and cli_tests), the
# README's commands (POV-Ray's renders), and the classic corpus on 1 and 2
# threads and without skipping (on 2 cores the corpus's default is 2 threads;
# 7 threads, the edges and the default stay).
sanitize_skipped='^judges\.|^readme\.commands$|^corpus\.classic\.(threads-1|threads-2|no-block-skipping)$'
if wanted sanitize; then
  cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DORBISCRIBE_SANITIZE=ON -DORBISCRIBE_BUILD_GUI=OFF -DORBISCRIBE_BUILD_MANPAGES=OFF
  cmake --build build/sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan-suppressions.txt" \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -E "$sanitize_skipped"
  stage_done sanitize
fi

# Only the harnesses: nothing else of this configuration runs.
if wanted fuzz; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBISCRIBE_BUILD_FUZZERS=ON -DORBISCRIBE_BUILD_GUI=OFF -DORBISCRIBE_BUILD_TESTS=OFF \
    -DORBISCRIBE_BUILD_MANPAGES=OFF
  harnesses=()
  for source in fuzz/*.cpp; do
    harnesses+=("fuzz_$(basename "$source" .cpp)")
  done
  cmake --build build/fuzz -j "$jobs" --target "${harnesses[@]}"
  bash fuzz/run-fuzzers.sh build/fuzz "${FUZZ_SECONDS:-10}"
  stage_done fuzz
fi

printf '%s\n' "${timings[@]}"
echo "run-tests: every stage passed in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
