#!/usr/bin/env bash
# Runs the README's commands as a newcomer would, from the repository's root:
# every ```sh block in order, as one shell session that stops at the first
# failing command, with the programs of this build first on the PATH. A block
# right after a line "<!-- not run: REASON -->" is left out and the reason
# printed (installing packages, whole builds, windows).
#
# Pictures are made at 320 x 240 to keep it quick. It runs in a scratch copy of the files the commands read, and then checks
# that they wrote only into out/: no file outside it is new or changed.
#
# Usage: readme-commands.sh README.md PROGRAM_DIR...
set -euo pipefail
readme="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root="$(dirname "$readme")"
shift
path=""
for dir in "$@"; do path+="$(cd "$dir" && pwd):"; done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The commands, and the reasons for the blocks left out.
awk -v script="$work/commands.sh" '
  /^<!-- not run: / { reason = $0; sub(/^<!-- not run: /, "", reason); sub(/ -->$/, "", reason); next }
  /^```sh$/ { inside = 1; block++; if (reason != "") { print "skipped block " block ": " reason; skip = 1 }
              else print "# block " block > script; next }
  /^```/ && inside { inside = 0; skip = 0; reason = ""; next }
  inside && !skip { print > script; next }
  /[^ \t]/ { reason = "" }
' "$readme"
[[ -s "$work/commands.sh" ]] || { echo "FAIL: no command found in $readme" >&2; exit 1; }

# The pictures at 320 x 240 rather than at their sizes as written (and so on
# a coarser lattice): every command runs as written otherwise, in seconds
# instead of minutes of POV-Ray.
cat - "$work/commands.sh" > "$work/session.sh" <<'SMALL'
orbiscribe-cli() {
  local kept=() skip=0 word
  for word in "$@"; do
    if ((skip)); then skip=0; continue; fi
    case $word in
      --size) skip=1 ;;
      --size=*) ;;
      *) kept+=("$word") ;;
    esac
  done
  command orbiscribe-cli "${kept[@]}" --size 320x240
}
SMALL

mkdir "$work/clone"
cp -r "$root/examples" "$root/docs" "$work/clone/"
mkdir -p "$work/clone/tests" && cp -r "$root/tests/data" "$work/clone/tests/"
(cd "$work/clone" && find . -type f -exec sha256sum {} + | sort -k 2) > "$work/before"

status=0
(cd "$work/clone" && PATH="$path$PATH" bash -e -x "$work/session.sh") >"$work/log" 2>&1 || status=$?
if ((status)); then
  tail -n 40 "$work/log" >&2
  echo "FAIL: a README command failed (exit $status); the commands ran were:" >&2
  cat "$work/commands.sh" >&2
  exit 1
fi

failures=0
(cd "$work/clone" && find . -path ./out -prune -o -type f -exec sha256sum {} + | sort -k 2) > "$work/after"
if ! diff "$work/before" "$work/after" >&2; then
  echo "FAIL: the README's commands changed or wrote files outside out/ (above)" >&2
  failures=1
fi
written=$(find "$work/clone/out" -type f 2>/dev/null | wc -l)
((written > 0)) || { echo "FAIL: nothing was written into out/" >&2; failures=1; }
((failures == 0)) || exit 1
echo "readme-commands: $(grep -c '^# block' "$work/commands.sh") blocks ran; $written files, all in out/"
