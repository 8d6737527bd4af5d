#!/usr/bin/env bash
# First installation under Wine against a floor program that takes only the mandatory
# Windows steps with the plainest calls (bench/install-floor.cpp), in the same prefix,
# runs alternating, compared as medians.
#
# Both are timed as a user runs them: from the press of "Evet" on the install question to
# the appearance of the done box, which each program shows as soon as installation has
# returned. The real program's span also holds its browser check and its own ways (DLLs
# loaded at first use, checked paths and writes); that difference is what the ratio guards.
# Every run is a first installation: the install folder is removed before it.
#
# Usage: wine-install.sh BUILD_DIR PAYLOAD.zip FLOOR.exe [RUNS]   (BUILD_DIR: the MinGW build)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
usage='usage: wine-install.sh BUILD_DIR PAYLOAD.zip FLOOR.exe [RUNS]'
KZW_BUILD=$(cd "${1:?$usage}" && pwd)
payload=$(realpath "${2:?$usage}")
floor=$(realpath "${3:?$usage}")
runs="${4:-7}"
TARGET_RATIO=1.3
FIGURE='İlk kurulum (Wine) / taban program'

# shellcheck source=../setup/tests/wine/lib.sh
. "$root/setup/tests/wine/lib.sh"
kzw_fixed_layout "$0" "$@"

fail() {
  kzw_log "wine-install: $*"
  node "$here/table.js" add "$FIGURE" "ölçülemedi: $*" "≤ $TARGET_RATIO" fail
  exit 1
}

now_ns() { date +%s%N; }

# Waits (up to 15 s) for a window captioned "Kipra Zunto" other than $1; prints its id.
box_other_than() {
  local old="$1" id i
  for i in $(seq 1 3000); do
    for id in $(xdotool search --name '^Kipra Zunto$' 2>/dev/null); do
      if [ "$id" != "$old" ]; then
        printf '%s' "$id"
        return 0
      fi
    done
    sleep 0.005
  done
  return 1
}

press() {
  xdotool windowfocus "$1" 2>/dev/null
  sleep 0.2
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

kzw_setup
kzw_browser_put 'C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe'
local_dir="$KZW_USER_DIR/AppData/Local"
install_dir="$local_dir/KipraZunto"
mkdir -p "$local_dir"
program_win=$(kzw_winpath "$KZW_PROGRAM")

floor_win=$(kzw_winpath "$floor")
payload_win=$(kzw_winpath "$payload")

# Runs one installation through the driver (PROGRAM and its arguments), answering the
# question with "Evet"; prints the ms from the press to the done box.
timed_install() {
  local out="$KZW_SCRATCH/run.out" first second t0 t1
  rm -rf "$install_dir"
  kzw_start "$out" run "$@"
  first=$(box_other_than none) || fail "kurulum sorusu görünmedi ($1)"
  press "$first"
  touch "$KZW_SCRATCH/press"
  t0=$(now_ns)
  xdotool key y
  second=$(box_other_than "$first") || fail "kurulum bitiş kutusu görünmedi ($1)"
  t1=$(now_ns)
  press "$second"
  xdotool key Return
  kzw_wait_exit "$out" || fail "program bitmedi ($1)"
  [ "$(kzw_field exit <"$out")" = 0 ] || fail "program hata ile bitti ($1): $(cat "$out")"
  [ -f "$install_dir/KipraZunto.exe" ] && [ -f "$install_dir/uygulama/index.html" ] &&
    [ "$(find "$install_dir/uygulama" -type f | wc -l)" = "$payload_files" ] ||
    fail "kurulum klasörü eksik ($1)"
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}'
}

payload_files=$(python3 -c 'import sys, zipfile; print(sum(1 for i in zipfile.ZipFile(sys.argv[1]).infolist() if not i.is_dir()))' "$payload")
# One uncounted run of each: the first start of a program in a fresh prefix pays for
# Wine's first use of its DLLs and the shell's first shortcut.
timed_install "$program_win" >/dev/null || exit 1
timed_install "$floor_win" "$payload_win" >/dev/null || exit 1
install_ms=()
floor_ms=()
unpack_ms=()
for i in $(seq 1 "$runs"); do
  # Which goes first alternates too, so neither always meets a freshly warmed prefix.
  if [ $((i % 2)) = 0 ]; then
    ms=$(timed_install "$floor_win" "$payload_win") || exit 1
    floor_ms+=("$ms")
  fi
  ms=$(timed_install "$program_win") || exit 1
  install_ms+=("$ms")
  # Where the real program's time goes: each step's last write, in ms after the press.
  phases=$(
    {
      find "$install_dir/uygulama" -type f -printf '%T@ oyun\n'
      find "$install_dir" -maxdepth 1 -name KipraZunto.exe -printf '%T@ program\n'
      find "$KZW_USER_DIR" -name '*.lnk' -newer "$KZW_SCRATCH/press" -printf '%T@ kisayol\n'
      stat -c '%.9Y press' "$KZW_SCRATCH/press"
    } | awk -v ms="$ms" '
      $2 == "press" { p = $1 * 1000; next }
      { t[NR] = $1 * 1000; k[NR] = $2 }
      END { for (i in t) { d = t[i] - p; if (!(k[i] in first) || d < first[k[i]]) first[k[i]] = d; if (d > last[k[i]]) last[k[i]] = d }
            printf "oyun dosyaları %.0f-%.0f, program kopyası %.0f, kısayollar %.0f-%.0f, bitiş kutusu %.0f",
              first["oyun"], last["oyun"], last["program"], first["kisayol"], last["kisayol"], ms }')
  echo "kurulum $i: $phases ms"
  unpack_ms+=("$(printf '%s\n' "$phases" | sed -n 's/^oyun dosyaları [0-9-]*-\([0-9]*\),.*/\1/p')")
  if [ $((i % 2)) = 1 ]; then
    ms=$(timed_install "$floor_win" "$payload_win") || exit 1
    floor_ms+=("$ms")
  fi
  echo "taban $i: ${floor_ms[-1]} ms"
done
rm -rf "$install_dir"

mi=$(printf '%s\n' "${install_ms[@]}" | median)
mf=$(printf '%s\n' "${floor_ms[@]}" | median)
mp=$(printf '%s\n' "${unpack_ms[@]}" | median)
ratio=$(awk -v a="$mi" -v b="$mf" 'BEGIN {printf "%.2f", a / b}')
state=$(awk -v r="$ratio" -v t="$TARGET_RATIO" 'BEGIN {print (r <= t) ? "ok" : "miss"}')
echo "ilk kurulum (Wine): medyan $mi ms [${install_ms[*]}]; taban program: medyan $mf ms [${floor_ms[*]}]; oran $ratio (hedef ≤ $TARGET_RATIO)"
node "$here/table.js" add "$FIGURE" "$ratio× (kurulum $mi ms, taban $mf ms; kurulumun oyun dosyaları $mp ms'de yazıldı; $runs ölçüm)" "≤ $TARGET_RATIO×" "$state"
[ "$state" = ok ]
