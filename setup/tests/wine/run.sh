#!/usr/bin/env bash
# Runs the Wine tests: every cases_*.sh beside this file, in one sandboxed prefix.
# Usage: run.sh BUILD_DIR [PATTERN]   (BUILD_DIR: the MinGW build; PATTERN picks case files)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
KZW_BUILD=$(cd "${1:?usage: run.sh BUILD_DIR [PATTERN]}" && pwd)
pattern="${2:-*}"
# shellcheck source=lib.sh
. "$here/lib.sh"
kzw_fixed_layout "$0" "$@"
kzw_setup
for f in "$here"/cases_$pattern.sh; do
  [ -e "$f" ] || continue
  # shellcheck disable=SC1090
  . "$f"
done
kzw_summary
