#!/usr/bin/env bash
# The classic scenes, byte for byte: converts every classic input in tests/data
# with every line of classic-settings.txt to .pov and .ls and compares each
# scene's SHA-256 with classic-corpus.sha256.
#
#   classic-corpus.sh CLI [EXTRA ARGS...]   check (extra arguments go to every run)
#   classic-corpus.sh --record CLI          write classic-corpus.sha256 anew
#
# The recorded sums are those of release 1.4, whose scenes are the reference
# that every later change must keep.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../data"
record=0
if [[ "${1:-}" == "--record" ]]; then record=1; shift; fi
cli="$1"; shift
extra=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sums="$work/sums"
: > "$sums"
failures=0
line=0
while IFS= read -r settings; do
  [[ -z "$settings" || "$settings" == \#* ]] && continue
  line=$((line + 1))
  for input in water formaldehyde benzene glycine; do
    for kind in pov ls; do
      name="$input-$line.$kind"
      # shellcheck disable=SC2086
      (cd "$data" && "$cli" "$input.mno" -o "$work/$name" --quiet $settings "${extra[@]}") \
        || { echo "FAILED to run: $input.mno $settings ${extra[*]}"; failures=$((failures + 1)); continue; }
      echo "$(sha256sum < "$work/$name" | cut -d' ' -f1)  $name" >> "$sums"
    done
  done
done < "$here/classic-settings.txt"

if ((record)); then
  cp "$sums" "$here/classic-corpus.sha256"
  echo "recorded $(wc -l < "$sums") scenes"
  exit 0
fi
if ! diff -u "$here/classic-corpus.sha256" "$sums"; then
  failures=$((failures + 1))
fi
total=$(wc -l < "$here/classic-corpus.sha256")
if ((failures)); then
  echo "classic corpus: differences found (extra arguments: ${extra[*]:-none})"
  exit 1
fi
echo "classic corpus: $total scenes identical (extra arguments: ${extra[*]:-none})"
