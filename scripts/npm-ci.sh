#!/usr/bin/env bash
# Installs the npm packages pinned by FOLDER/package.json and
# FOLDER/package-lock.json into DEST/node_modules (npm ci: exactly the locked
# versions, checked against the lock's hashes; no install scripts run).
# Usage: npm-ci.sh FOLDER DEST WHAT [REMEDY]
# WHAT names what the packages are for and REMEDY what else can be done, in
# the message when npm fails.
set -euo pipefail
folder="$1"
dest="$2"
what="$3"
remedy="${4:-}"
fail() {
  echo "Orbiscribe build: $1" >&2
  echo "  $what comes from npm, pinned by $folder/package-lock.json." >&2
  echo "  Install Debian's npm (scripts/install-deps.sh) and let npm reach its registry once (npm keeps its" >&2
  echo "  cache in ~/.npm for later runs)${remedy:+, or $remedy}." >&2
  exit 1
}
command -v npm >/dev/null 2>&1 || fail "npm is not installed."
mkdir -p "$dest"
cp "$folder/package.json" "$folder/package-lock.json" "$dest/"
if ! npm ci --prefix "$dest" --ignore-scripts --no-audit --no-fund --prefer-offline --loglevel=error >"$dest/npm-ci.log" 2>&1; then
  cat "$dest/npm-ci.log" >&2
  fail "npm ci failed in $dest (its report is above)."
fi
