#!/usr/bin/env bash
# Sizes of the handed-out program and of the game archive it carries.
# Usage: size.sh PROGRAM.exe PAYLOAD.zip
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe="${1:?usage: size.sh PROGRAM.exe PAYLOAD.zip}"
zip="${2:?usage: size.sh PROGRAM.exe PAYLOAD.zip}"
EXE_MAX=$((680 * 1024))
ZIP_MAX=180258
status=0

row() { # FIGURE FILE LIMIT LIMIT_TEXT
  local size
  if ! size=$(stat -c %s "$2" 2>/dev/null); then
    node "$here/table.js" add "$1" "dosya yok: $2" "$4" fail
    status=1
    return
  fi
  local state=ok
  [ "$size" -le "$3" ] || { state=miss; status=1; }
  echo "$1: $size bayt (hedef $4) $([ $state = ok ] && echo TAMAM || echo 'HEDEF AŞILDI')"
  node "$here/table.js" add "$1" "$size bayt ($(awk -v s="$size" 'BEGIN {printf "%.1f", s / 1024}') KB)" "$4" "$state"
}

row 'Program boyutu (dist/KipraZunto_Kurulum.exe)' "$exe" "$EXE_MAX" "≤ 680 KB ($EXE_MAX bayt)"
row 'Oyun arşivi boyutu (payload.zip)' "$zip" "$ZIP_MAX" "≤ $ZIP_MAX bayt"
exit $status
