#!/usr/bin/env bash
# First installation under Wine against plain unzipping of the same payload into the
# same prefix, measured side by side (runs alternate) and compared as medians.
#
# The installation is timed through the real program, as a user runs it: from the press
# of "Evet" on the install question to the appearance of the "Kurulum tamamlandı" box,
# which the program shows as soon as installation has returned. That span holds the
# browser check, the unpacking, the program copy, the shortcuts and the uninstall entry.
# Every run is a first installation: the install folder is removed before it.
#
# Usage: wine-install.sh BUILD_DIR PAYLOAD.zip [RUNS]   (BUILD_DIR: the MinGW build)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
KZW_BUILD=$(cd "${1:?usage: wine-install.sh BUILD_DIR PAYLOAD.zip [RUNS]}" && pwd)
payload=$(realpath "${2:?usage: wine-install.sh BUILD_DIR PAYLOAD.zip [RUNS]}")
runs="${3:-5}"
TARGET_RATIO=2
FIGURE='İlk kurulum (Wine) / unzip oranı'

# shellcheck source=../setup/tests/wine/lib.sh
. "$root/setup/tests/wine/lib.sh"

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

install_ms=()
unpack_ms=()
unzip_ms=()
for i in $(seq 1 "$runs"); do
  rm -rf "$install_dir"
  out="$KZW_SCRATCH/run$i.out"
  kzw_start "$out" run "$program_win"
  first=$(box_other_than none) || fail "kurulum sorusu görünmedi"
  press "$first"
  touch "$KZW_SCRATCH/press"
  t0=$(now_ns)
  xdotool key y
  second=$(box_other_than "$first") || fail "kurulum bitiş kutusu görünmedi"
  t1=$(now_ns)
  press "$second"
  xdotool key Return
  kzw_wait_exit "$out" || fail "program bitmedi"
  [ "$(kzw_field exit <"$out")" = 0 ] || fail "program hata ile bitti: $(cat "$out")"
  [ -f "$install_dir/KipraZunto.exe" ] && [ -f "$install_dir/uygulama/index.html" ] ||
    fail "kurulum klasörü eksik"
  install_ms+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')")
  # Where the time goes: each step's last write, in ms after the press.
  phases=$(
    {
      find "$install_dir/uygulama" -type f -printf '%T@ oyun\n'
      find "$install_dir" -maxdepth 1 -name KipraZunto.exe -printf '%T@ program\n'
      find "$KZW_USER_DIR" -name '*.lnk' -newer "$KZW_SCRATCH/press" -printf '%T@ kisayol\n'
    } | awk -v t0="$t0" -v t1="$t1" '
      { t = $1 * 1000 - t0 / 1e6; if (!($2 in first) || t < first[$2]) first[$2] = t; if (t > last[$2]) last[$2] = t }
      END { printf "oyun dosyaları %.0f-%.0f, program kopyası %.0f, kısayollar %.0f-%.0f, bitiş kutusu %.0f",
            first["oyun"], last["oyun"], last["program"], first["kisayol"], last["kisayol"], (t1 - t0) / 1e6 }')
  echo "kurulum $i: $phases ms"
  unpack_ms+=("$(printf '%s\n' "$phases" | sed -n 's/^oyun dosyaları [0-9]*-\([0-9]*\),.*/\1/p')")

  rm -rf "$install_dir"
  mkdir -p "$install_dir"
  t0=$(now_ns)
  unzip -q "$payload" -d "$install_dir" || fail "unzip başarısız"
  t1=$(now_ns)
  [ -f "$install_dir/uygulama/index.html" ] || fail "unzip klasörü eksik"
  unzip_ms+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')")
  rm -rf "$install_dir"
done

mi=$(printf '%s\n' "${install_ms[@]}" | median)
mu=$(printf '%s\n' "${unzip_ms[@]}" | median)
mp=$(printf '%s\n' "${unpack_ms[@]}" | median)
ratio=$(awk -v a="$mi" -v b="$mu" 'BEGIN {printf "%.1f", a / b}')
unpack_ratio=$(awk -v a="$mp" -v b="$mu" 'BEGIN {printf "%.1f", a / b}')
state=$(awk -v r="$ratio" -v t="$TARGET_RATIO" 'BEGIN {print (r <= t) ? "ok" : "miss"}')
echo "ilk kurulum (Wine): medyan $mi ms [${install_ms[*]}]; unzip: medyan $mu ms [${unzip_ms[*]}]; oran $ratio (hedef ≤ $TARGET_RATIO)"
echo "yalnız oyun dosyalarının açılması (basıştan son dosyaya): medyan $mp ms [${unpack_ms[*]}]; unzip'e oranı $unpack_ratio"
node "$here/table.js" add "$FIGURE" "$ratio (kurulum $mi ms, unzip $mu ms; dosyaları açma $mp ms = $unpack_ratio×; $runs ölçüm)" "≤ $TARGET_RATIO" "$state"
[ "$state" = ok ]
