#!/usr/bin/env bash
# Installs from Debian 12 what Orbiscribe needs (run as root), by purpose:
#
#   install-deps.sh run      what the programs call: POV-Ray and the fonts
#   install-deps.sh build    compiler, libraries, man pages, the package tools
#   install-deps.sh test     the test and benchmark libraries and the outside
#                            programs that judge the outputs (about 600 MB,
#                            chromium the largest)
#
# Several purposes may be given; none means all three. scripts/run-example.sh
# installs "run build", scripts/run-tests.sh "run build test".
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

run_packages=(
  povray                                # renders the .png pictures
  fonts-dejavu-core fonts-liberation2   # the sheet's captions; the window's text
)
build_packages=(
  cmake ninja-build g++ pkg-config
  libcli11-dev                          # command-line arguments
  libcairo2-dev                         # the frontier-orbital sheet
  zlib1g-dev                            # the web page's deflated values
  libtinygltf-dev                       # writes glTF
  qt6-base-dev libqt6opengl6-dev        # the window and the viewer's OpenGL view
  help2man gzip                         # man pages from --help
  dpkg-dev                              # the Debian package's library dependencies (dpkg-shlibdeps)
)
test_packages=(
  libgtest-dev libgmock-dev             # tests
  libbenchmark-dev                      # benchmarks
  xvfb xauth libgl1-mesa-dri            # the viewer's tests: an X server with Mesa's software renderer
  locales                               # a comma-decimal locale for the window tests
  desktop-file-utils man-db shared-mime-info  # checks of the installed tree
  lintian                               # judges the Debian package
  clang libclang-rt-14-dev              # the libFuzzer harnesses (fuzz/)
  mopac                                 # writes data/exponents.tsv; judges the exponent table
  assimp-utils openbabel                # judge the OBJ, PLY and cube files
  chromium                              # opens the .html output (headless, software WebGL)
)

purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || purposes=(run build test)
packages=()
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    run) packages+=("${run_packages[@]}") ;;
    build)
      packages+=("${build_packages[@]}")
      # node and npm fetch 3Dmol.js for the .html output at build time (and
      # run the glTF validator and the browser judge in the tests); a node
      # from elsewhere (with its own npm) is kept.
      command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
      ;;
    test) packages+=("${test_packages[@]}") ;;
    *)
      echo "install-deps.sh: '$purpose' is not run, build or test" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh: these Debian packages are missing; install them as root:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
