#!/usr/bin/env bash
# Runs the suites of `make test` and reports each one, whatever the others did.
# Usage: suites.sh JOBS SUITE...   (each SUITE is a make target)
#
# With JOBS=2 the suites run in two lanes side by side, each lane taking the
# next suite not yet started, in the order given, so a lane that finishes early
# takes on what is left instead of standing idle: `make test` gives Wine first,
# then each browser test file as a suite of its own, longest first, with the
# unit tests and fuzzing among them, so the two lanes end close together. Each
# suite writes to its own log, shown whole when it ends, so the output of one
# never runs into another's.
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

suites=("$@")
queue="$logs/.queue"
# Prints the index of the next suite no lane has taken yet, or nothing when all are taken.
take() {
  local i
  {
    flock 8
    read -r i <"$queue"
    echo $((i + 1)) >"$queue"
  } 8>"$logs/.queue-lock"
  [ "$i" -lt "${#suites[@]}" ] && echo "$i"
}
run_lane() {
  local i
  while i=$(take); do run_suite "${suites[$i]}"; done
}

rm -f "$logs"/*.result
echo 0 >"$queue"
lanes=()
for ((k = 1; k < jobs; k++)); do
  run_lane &
  lanes+=($!)
done
run_lane
[ ${#lanes[@]} -eq 0 ] || wait "${lanes[@]}"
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
