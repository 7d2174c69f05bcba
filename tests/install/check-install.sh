#!/usr/bin/env bash
# Checks what `cmake --install` puts in place and the Debian package that
# `cpack -G DEB` builds from it: every file there, the desktop entry clean
# for desktop-file-validate, the man pages listing every option, the bash
# completion offering them, and both programs run from the installed paths
# (the window offscreen and without any display for --help and --version).
#
# Usage: check-install.sh BUILD_DIR VERSION
set -euo pipefail

build="$(cd "$1" && pwd)"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Every file of an installation below the prefix folder given.
expected_files=(
  bin/orbiscribe
  bin/orbiscribe-cli
  bin/orbiscribe-view
  share/applications/orbiscribe.desktop
  share/mime/packages/orbiscribe.xml
  share/icons/hicolor/scalable/apps/orbiscribe.svg
  share/icons/hicolor/48x48/apps/orbiscribe.png
  share/icons/hicolor/256x256/apps/orbiscribe.png
  share/man/man1/orbiscribe.1.gz
  share/man/man1/orbiscribe-cli.1.gz
  share/man/man1/orbiscribe-view.1.gz
  share/bash-completion/completions/orbiscribe-cli
  share/orbiscribe/formaldehyde.mno
  share/orbiscribe/pm3r.txt
  share/doc/orbiscribe/copyright
  share/doc/orbiscribe/changelog.gz
)

# The width and height a PNG file's header gives.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

check_tree() { # prefix, what it is
  local prefix="$1" what="$2" file
  for file in "${expected_files[@]}"; do
    [[ -f "$prefix/$file" ]] || fail "$what: no $file"
  done
  for size in 48 256; do
    local png="$prefix/share/icons/hicolor/${size}x${size}/apps/orbiscribe.png"
    [[ -f $png && "$(png_size "$png")" == "${size}x${size}" ]] || fail "$what: $png is not ${size}x${size}"
  done
  [[ -x "$prefix/bin/orbiscribe" && -x "$prefix/bin/orbiscribe-cli" ]] || fail "$what: programs not executable"

  local report
  report="$(desktop-file-validate "$prefix/share/applications/orbiscribe.desktop" 2>&1)" \
    || fail "$what: desktop-file-validate failed"
  [[ -z $report ]] || fail "$what: desktop-file-validate says: $report"

  # Every option that --help lists, in the rendered man page; the version too.
  local help options page option
  help="$("$prefix/bin/orbiscribe-cli" --help)"
  options="$(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u)"
  [[ $(wc -l <<<"$options") -ge 10 ]] || fail "$what: too few options in --help"
  if command -v man >/dev/null; then
    page="$(MANWIDTH=200 man -l "$prefix/share/man/man1/orbiscribe-cli.1.gz" 2>/dev/null)"
  else
    page="$(zcat "$prefix/share/man/man1/orbiscribe-cli.1.gz" | sed 's/\\-/-/g')"
  fi
  for option in $options; do
    grep -qF -- "$option" <<<"$page" || fail "$what: man orbiscribe-cli lacks $option"
  done
  grep -qF -- "orbiscribe-cli $version" <<<"$page" || fail "$what: man orbiscribe-cli lacks the version"
  zcat "$prefix/share/man/man1/orbiscribe.1.gz" | grep -qF -- "orbiscribe $version" \
    || fail "$what: man orbiscribe lacks the version"

  # The completion, in a bash without the bash-completion package: every
  # option of --help, and for the input every file the program reads by its
  # name (molden.input included, in any case), folders to go into, nothing else.
  local completion="$prefix/share/bash-completion/completions/orbiscribe-cli" offered files
  offered="$(env -i bash --norc --noprofile -c '
      source "$1" 2>&1
      COMP_WORDS=(orbiscribe-cli --); COMP_CWORD=1
      _orbiscribe_cli 2>&1
      printf "%s\n" "${COMPREPLY[@]}"' completion "$completion")"
  for option in $options; do
    grep -qxF -- "$option" <<<"$offered" || fail "$what: completion does not offer $option"
  done
  mkdir -p "$work/completion/run" && touch "$work/completion/"{molden.input,job.molden.input,xtb.out,A.FCHK,w.cube,notes.txt,input,x.png}
  files="$(cd "$work/completion" && env -i bash --norc --noprofile -c '
      source "$1"
      COMP_WORDS=(orbiscribe-cli ""); COMP_CWORD=1; _orbiscribe_cli 2>&1; printf "in %s\n" "${COMPREPLY[@]}"
      COMP_WORDS=(orbiscribe-cli w.cube -o ""); COMP_CWORD=3; _orbiscribe_cli 2>&1; printf "out %s\n" "${COMPREPLY[@]}"
      ' completion "$completion" | sort | tr '\n' ' ')"
  [[ $files == "in A.FCHK in job.molden.input in molden.input in run in w.cube in xtb.out out run out w.cube out x.png " ]] \
    || fail "$what: the completion offers '$files'"

  # The programs, from the installed paths.
  [[ "$("$prefix/bin/orbiscribe-cli" --version)" == "orbiscribe-cli $version" ]] \
    || fail "$what: orbiscribe-cli --version"
  [[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/orbiscribe" --version)" \
      == "orbiscribe $version" ]] || fail "$what: orbiscribe --version without a display"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/orbiscribe" --help \
    | grep -q -- '--version' || fail "$what: orbiscribe --help without a display"
  [[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/orbiscribe-view" --version)" \
      == "orbiscribe-view $version" ]] || fail "$what: orbiscribe-view --version without a display"

  local scene="$work/${what// /-}.pov"
  "$prefix/bin/orbiscribe-cli" "$prefix/share/orbiscribe/formaldehyde.mno" -o "$scene" --mo homo \
    --structure --parameters "$prefix/share/orbiscribe/pm3r.txt" --quiet \
    || fail "$what: orbiscribe-cli on the installed example"
  "$build/src/cli/orbiscribe-cli" "$prefix/share/orbiscribe/formaldehyde.mno" -o "$work/reference.pov" \
    --mo homo --structure --parameters "$prefix/share/orbiscribe/pm3r.txt" --quiet
  cmp -s "$scene" "$work/reference.pov" || fail "$what: the installed program writes another scene"

  # The window opens offscreen on the installed example and keeps running
  # until it is ended (status 124 from timeout); a failed start ends it sooner.
  local status=0
  (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/orbiscribe" \
      "$prefix/share/orbiscribe/formaldehyde.mno" >"$work/window.log" 2>&1) || status=$?
  [[ $status -eq 124 ]] || { cat "$work/window.log" >&2; fail "$what: the window ended with $status"; }
}

# cmake --install into a scratch root.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/root/usr" "cmake --install"

# The MIME package gives .mno files their type.
if command -v update-mime-database >/dev/null; then
  mkdir -p "$work/mime/packages"
  cp "$work/root/usr/share/mime/packages/orbiscribe.xml" "$work/mime/packages/"
  update-mime-database "$work/mime" 2>/dev/null
  for glob in 'chemical/x-mopac-out:*.mno' 'chemical/x-molden:*.molden' 'chemical/x-molden:molden.input' \
              'chemical/x-gaussian-checkpoint:*.fchk' 'chemical/x-gaussian-cube:*.cube'; do
    grep -qF "$glob" "$work/mime/globs2" || fail "the MIME package lacks $glob"
  done
  for type in $(sed -n 's/^MimeType=//p' "$work/root/usr/share/applications/orbiscribe.desktop" | tr ';' ' '); do
    grep -q ":$type:" "$work/mime/globs2" || fail "the desktop entry's $type is not registered"
  done
fi

# The Debian package: its fields, its files, and the programs from it.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb="$(ls "$work"/package/orbiscribe_*.deb 2>/dev/null | head -n 1)"
if [[ -n $deb ]]; then
  [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version"
  dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "package does not depend on Qt 6 widgets"
  dpkg-deb -f "$deb" Recommends | grep -q 'povray' || fail "package does not recommend povray"
  # lintian, Debian's own judge of packages: no error (warnings are listed).
  # (it exits 1 on an error, other than 0 or 1 when it could not judge).
  lintian_status=0
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
  grep -E '^[EW]: ' "$work/lintian.log" >&2 || true
  case $lintian_status in
    0) ;;
    1) fail "lintian reports errors on the package" ;;
    *) cat "$work/lintian.log" >&2; fail "lintian could not judge the package (exit $lintian_status)" ;;
  esac
  dpkg-deb -x "$deb" "$work/deb"
  zcat "$work/deb/usr/share/doc/orbiscribe/changelog.gz" | head -n 1 | grep -qF "orbiscribe ($version)" \
    || fail "the package's changelog is not of version $version"
  check_tree "$work/deb/usr" "package"
  diff <(cd "$work/root" && find . -type f | sort) <(cd "$work/deb" && find . -type f | sort) \
    || fail "the package holds other files than cmake --install"
else
  fail "no package written"
fi

if ((failures)); then
  echo "check-install: $failures failed" >&2
  exit 1
fi
echo "check-install: the installed tree and the package hold every file; both programs run"
