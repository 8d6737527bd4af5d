#!/usr/bin/env bash
# Runs the suites of `make test` and reports each one, whatever the others did.
# Usage: suites.sh JOBS SUITE...   (each SUITE is a make target)
#
# With JOBS=2 the suites run in two lanes side by side: the game's (unit, then
# browser) and the Windows program's (native, Wine, fuzzing). The browser
# suite spends most of its time waiting on Chromium and the Wine suite on
# message boxes, so two lanes on two cores take little more than the longer
# lane. Each suite writes to its own log, shown whole when it ends, so the
# output of one never runs into another's.
set -uo pipefail
jobs=${1:?usage: suites.sh JOBS SUITE...}
shift
logs=.tmp/test
mkdir -p "$logs"
start=$(date +%s)

run_suite() {
  local s=$1 t0 r secs
  t0=$(date +%s)
  if "${MAKE:-make}" --no-print-directory "$s" >"$logs/$s.log" 2>&1; then r=geçti; else r=KALDI; fi
  secs=$(($(date +%s) - t0))
  printf '%s %d %s\n' "$s" "$secs" "$r" >"$logs/$s.result"
  {
    flock 9
    echo "=== $s ($r, $secs sn)"
    cat "$logs/$s.log"
  } 9>"$logs/.print-lock"
}

run_lane() { for s in "$@"; do run_suite "$s"; done; }

rm -f "$logs"/*.result
if [ "$jobs" -ge 2 ]; then
  game=() windows=()
  for s in "$@"; do
    case $s in setup-* | fuzz-*) windows+=("$s") ;; *) game+=("$s") ;; esac
  done
  run_lane "${game[@]}" &
  lane=$!
  run_lane "${windows[@]}"
  wait "$lane"
else
  run_lane "$@"
fi

echo
echo "make test: $(($(date +%s) - start)) sn (yan yana şerit: $jobs)"
failed=""
for s in "$@"; do
  if [ -f "$logs/$s.result" ]; then
    read -r name secs r <"$logs/$s.result"
  else
    secs=0 r=KALDI
  fi
  printf '  %-13s %4d sn  %s\n' "$s" "$secs" "$r"
  [ "$r" = geçti ] || failed="$failed $s"
done
if [ -n "$failed" ]; then
  echo "kalan takımlar:$failed (günlükler: $logs/)"
  exit 1
fi
echo "bütün takımlar geçti"
