#!/usr/bin/env bash
# Installs, builds and runs every test: a normal build (the window included),
# the libFuzzer harnesses (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# for FUZZ_SECONDS each (default 60), an AddressSanitizer +
# UndefinedBehaviorSanitizer build of the core, a ThreadSanitizer build of
# the surface and writer tests (the threaded walk), and an -O3 build of the
# surface tests and the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBISCRIBE_BUILD_BENCHMARKS=ON
cmake --build build/tests -j "$jobs"
ctest --test-dir build/tests --output-on-failure -j "$jobs"

# The surface tests, the classic scenes and the smooth surface's meshes at
# -O3 as well: GCC 12 has lost stores at -O2 and -O3 (its points-to analysis
# of a loop over a braced list of member addresses) where only inlining at
# one level showed it, so both levels run the code that writes the meshes.
cmake -S . -B build/o3 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3 -DNDEBUG" \
  -DORBISCRIBE_BUILD_GUI=OFF -DORBISCRIBE_BUILD_MANPAGES=OFF
cmake --build build/o3 -j "$jobs" --target surface_tests orbiscribe-cli
build/o3/tests/surface/surface_tests
tests/corpus/classic-corpus.sh "$PWD/build/o3/src/cli/orbiscribe-cli"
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

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBISCRIBE_BUILD_FUZZERS=ON -DORBISCRIBE_BUILD_GUI=OFF -DORBISCRIBE_BUILD_TESTS=OFF
cmake --build build/fuzz -j "$jobs"
bash fuzz/run-fuzzers.sh build/fuzz "${FUZZ_SECONDS:-60}"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBISCRIBE_SANITIZE=ON -DORBISCRIBE_BUILD_GUI=OFF
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan-suppressions.txt" \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBISCRIBE_SANITIZE_THREADS=ON -DORBISCRIBE_BUILD_GUI=OFF
cmake --build build/tsan -j "$jobs" --target surface_tests outputs_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/surface/surface_tests
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/outputs/outputs_tests
