#!/usr/bin/env bash
# A large input under a memory limit: read in memory bounded by the file's
# size, and where even the file does not fit, a clear message and exit 1,
# never an abort. The file is 64 MiB of empty lines after a MOPAC banner.
#
#   memory-limit.sh ORBISCRIBE_CLI
set -uo pipefail
cli="${1:?usage: memory-limit.sh ORBISCRIBE_CLI}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
  echo ' **                              MOPAC v22.0.6                                **'
  head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' '\n'
} > "$work/lines.out"

failures=0
# limit in KiB, the message expected after "Orbiscribe error: "
check() {
  local limit="$1" expected="$2"
  (ulimit -v "$limit"; exec "$cli" "$work/lines.out" --mo 1 -o "$work/scene.pov") 2> "$work/err.txt"
  local status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "Orbiscribe error: $expected" "$work/err.txt" || [ -e "$work/scene.pov" ]; then
    echo "memory-limit: under ulimit -v $limit: exit $status, expected 1 with '$expected'; standard error:" >&2
    head -c 2000 "$work/err.txt" >&2
    failures=$((failures + 1))
  fi
}

# Four times the file: enough for a reader whose memory is bounded by the file.
check $((256 * 1024)) "$work/lines.out: no eigenvectors in this file"
# Less than the file itself: it cannot even be read.
check $((48 * 1024)) "There is not enough memory to read $work/lines.out."

[ "$failures" -eq 0 ] && echo "memory-limit: both limits end with a clear message"
exit $((failures > 0))
