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
  help2man gzip                         # man pages from --help
  dpkg-dev                              # the Debian package's library dependencies (dpkg-shlibdeps)
  desktop-file-utils man-db shared-mime-info  # checks of the installed tree
  clang libclang-rt-14-dev              # the libFuzzer harnesses (fuzz/)
  mopac                                 # writes data/exponents.tsv; judges the exponent table in the tests
  libtinygltf-dev                       # writes glTF
  assimp-utils openbabel                # judge the OBJ, PLY and cube files in the tests
  chromium                              # opens the .html output in the tests (headless, software WebGL)
)
# node and npm fetch 3Dmol.js for the .html output at build time, and run the
# glTF validator and the browser judge in the tests; a node from elsewhere
# (with its own npm) is kept.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
