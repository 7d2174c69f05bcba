#!/usr/bin/env bash
# Installs, builds and runs every test: a normal build (the window included),
# the libFuzzer harnesses (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# for FUZZ_SECONDS each (default 60), an AddressSanitizer +
# UndefinedBehaviorSanitizer build of the core, and a ThreadSanitizer build of
# the surface and writer tests (the threaded walk).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBISCRIBE_BUILD_BENCHMARKS=ON
cmake --build build/tests -j "$jobs"
ctest --test-dir build/tests --output-on-failure -j "$jobs"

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
