#!/usr/bin/env bash
# Installs what Orbiscribe needs to build, test and render on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  cmake ninja-build g++                 # build
  libgtest-dev libgmock-dev             # tests
  libbenchmark-dev                      # benchmarks
  libcli11-dev                          # command-line arguments
  libcairo2-dev pkg-config fonts-dejavu-core  # the frontier-orbital sheet
  qt6-base-dev fonts-liberation2        # the window
  locales                               # a comma-decimal locale for the window tests
  povray                                # renders scenes; judges them in the tests
  clang libclang-rt-14-dev              # the libFuzzer harnesses (fuzz/)
  mopac                                 # writes data/exponents.tsv; judges the exponent table in the tests
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
