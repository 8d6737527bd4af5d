# Helpers for tests that run the real Windows program and its test programs under Wine,
# headless, in a sandbox: HOME, TMPDIR and the Wine prefix are scratch folders that are
# removed at the end, so a run never writes into the real home.
#
# Source this file, set KZW_BUILD to the cross-build folder (with kz_wine_driver.exe and
# kz_fake_browser.exe), call kzw_setup once, use the helpers, and end with kzw_summary.
# shellcheck shell=bash

# The product's version and maker from their one home, as the program was built with them.
kzw_product() { sed -n "s/^$1=//p" "$(dirname "${BASH_SOURCE[0]}")/../../product.txt"; }
KZW_VERSION=$(kzw_product version)
KZW_MAKER=$(kzw_product maker)
KZW_MAKER_URL=$(kzw_product maker_url)
KZW_MAKER_DOMAIN=${KZW_MAKER_URL#*://}
KZW_MAKER_DOMAIN=${KZW_MAKER_DOMAIN%%/*}

KZW_PASSED=0
KZW_FAILED=0
KZW_FAILURES=()

kzw_log() { printf '%s\n' "$*" >&2; }

# Wine's Unix loader sits at a fixed address (0x7d000000), and the kernel puts its heap at a
# random place in the gigabyte above it. About one start in a few hundred, that heap covers
# the page every Windows process must have at 0x7ffe0000 (the shared user data), and the
# program dies before its first line ("failed to map the shared user data"): a driver call
# prints nothing, a started program never shows its box, and a program it starts fails with
# "Internal error". Without address randomization the heap starts right after the loader and
# that page is always free. A script that runs Wine calls this first, with its own path and
# arguments: it starts the script again with randomization off for it and all it starts.
kzw_fixed_layout() {
  local script="$1"
  shift
  kzw_layout_fixed self && return 0
  if [ -n "${KZW_RELAYOUT:-}" ] || ! setarch "$(uname -m)" -R true 2>/dev/null; then
    kzw_log "adres rastgeleliği kapatılamadı: Wine programları ara sıra açılmadan bitebilir"
    return 0
  fi
  KZW_RELAYOUT=1 exec setarch "$(uname -m)" -R bash "$script" "$@"
}

# Whether process PID ("self": this shell, and so each program it starts) runs without
# address randomization (ADDR_NO_RANDOMIZE in its personality).
kzw_layout_fixed() {
  (($(printf '%d' "0x$(cat "/proc/$1/personality" 2>/dev/null || echo 0)") & 0x40000))
}

# Makes the sandbox, starts Xvfb and creates a fresh Wine prefix.
kzw_setup() {
  : "${KZW_BUILD:?KZW_BUILD must name the cross-build folder}"
  KZW_DRIVER="$KZW_BUILD/kz_wine_driver.exe"
  KZW_FAKE_BROWSER="$KZW_BUILD/kz_fake_browser.exe"
  KZW_PROGRAM="$KZW_BUILD/KipraZunto_Kurulum.exe"
  KZW_SCRATCH=$(mktemp -d /tmp/kzw.XXXXXX)
  mkdir -p "$KZW_SCRATCH/home" "$KZW_SCRATCH/tmp"
  export HOME="$KZW_SCRATCH/home" TMPDIR="$KZW_SCRATCH/tmp" WINEPREFIX="$KZW_SCRATCH/prefix"
  export WINEARCH=win64 WINEDEBUG=-all LC_ALL=C.UTF-8
  # No menu entries or icons in the (scratch) home, no .NET or Gecko installers.
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  unset WAYLAND_DISPLAY
  trap kzw_teardown EXIT
  kzw_xvfb_start
  kzw_prefix_copy
  # One warm server for the whole run: a cold start costs seconds per program.
  wineserver -p
  # And one desktop: see keepDesktop in driver.cpp. It ends with the server at teardown.
  : | wine "$KZW_DRIVER" keep-desktop >"$KZW_SCRATCH/desktop.out" 2>/dev/null &
  # The cases do without it, only less surely, if it is not up in time.
  kzw_wait_line "$KZW_SCRATCH/desktop.out" '^desktop=kept' 120 ||
    kzw_log "Wine masaüstü açık tutulamadı: $(cat "$KZW_SCRATCH/desktop.out")"
  kzw_serve_start
  KZW_C="$WINEPREFIX/drive_c"
  # The user's own folders, as this prefix names them: Wine takes the account's name, so the
  # tests hold for whoever runs them.
  KZW_WUSER=$(id -un)
  KZW_USER_DIR="$KZW_C/users/$KZW_WUSER"
  if [ ! -d "$KZW_USER_DIR" ]; then
    kzw_log "Wine kullanıcı klasörü yok: $KZW_USER_DIR"
    exit 1
  fi
  KZW_WHOME="C:\\users\\$KZW_WUSER"
  KZW_WLOCAL="$KZW_WHOME\\AppData\\Local"
  KZW_WDESKTOP="$KZW_WHOME\\Desktop"
  KZW_WPROGRAMS="$KZW_WHOME\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
  KZW_WTEMP=$(wine cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r' | tail -n 1)
  KZW_WTEMP="${KZW_WTEMP%\\}"
  # The user's folder as it appears in a file URL.
  KZW_WHOME_URL="C:/users/$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe="$&+,:;=@-_.~"))' "$KZW_WUSER")"
  KZW_BROWSER_LOG_UNIX="$KZW_SCRATCH/browser.log"
  export KZ_BROWSER_LOG
  KZ_BROWSER_LOG=$(kzw_winpath "$KZW_BROWSER_LOG_UNIX")
}

# Makes a new prefix at $WINEPREFIX as every run starts with it.
kzw_prefix_make() {
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # A new prefix links Desktop, Documents, Templates, ... to $HOME; real folders keep every
  # write inside the prefix.
  local link
  while IFS= read -r -d '' link; do
    rm -f "$link" && mkdir -p "$link"
  done < <(find "$WINEPREFIX/drive_c/users" -type l -print0)
  # Without a window manager, unmanaged windows let message boxes close at once.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] && [ -d "$WINEPREFIX/drive_c/users/$(id -un)" ]
}

# Gives the run a fresh prefix. Making one takes wineboot some 15 s, most of it waiting, and
# gives the same prefix every time for the same Wine, account, settings and steps; so it is
# made once, kept in the build folder under a name drawn from those, and copied for each run. The
# prefix holds no path of the run that made it (its user folders are real folders, not links
# into that run's HOME); its own files include a read-only one and links to system files.
kzw_prefix_copy() {
  local key kept tmp
  key=$({ wine --version; id -un; echo "$WINEARCH $WINEDLLOVERRIDES"; declare -f kzw_prefix_make; } |
    sha1sum | cut -c1-12)
  kept="$KZW_BUILD/wine-prefix-$key"
  if [ ! -f "$kept/.kzw-made" ]; then
    rm -rf "$kept"
    tmp=$(mktemp -d "$KZW_BUILD/wine-prefix-new.XXXXXX")
    if ! WINEPREFIX="$tmp/prefix" kzw_prefix_make; then
      rm -rf "$tmp"
      kzw_log "Wine öneki oluşturulamadı"
      exit 1
    fi
    touch "$tmp/prefix/.kzw-made"
    # Prefixes of another Wine or of older steps go; a run that made the same one meanwhile wins.
    find "$KZW_BUILD" -maxdepth 1 -name 'wine-prefix-*' ! -name "wine-prefix-$key" \
      ! -path "$tmp" -mmin +60 -exec rm -rf {} + 2>/dev/null
    mv -T "$tmp/prefix" "$kept" 2>/dev/null
    rm -rf "$tmp"
  fi
  cp -a "$kept" "$WINEPREFIX"
  rm -f "$WINEPREFIX/.kzw-made"
}

kzw_teardown() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${KZW_XVFB_PID:-}" ]; then kill "$KZW_XVFB_PID" 2>/dev/null || true; fi
  if [ -n "${KZW_SCRATCH:-}" ] && [ "${KZW_KEEP:-}" != 1 ]; then rm -rf "$KZW_SCRATCH"; fi
}

# Starts a private Xvfb on a free display and exports DISPLAY.
kzw_xvfb_start() {
  local fifo="$KZW_SCRATCH/displayfd" display=""
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  KZW_XVFB_PID=$!
  read -r -t 20 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$display" ]; then
    kzw_log "Xvfb başlatılamadı"
    exit 1
  fi
  export DISPLAY=":$display"
}

# The Windows form of a Unix path (Wine maps / to drive Z:).
kzw_winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The Unix form of a C: path of the prefix.
kzw_unixpath() {
  local p="${1#[Cc]:}"
  printf '%s%s' "$KZW_C" "${p//\\//}"
}

# Runs a Windows program; its output is on stdout, its exit status is returned. The call
# returns when the program and every program it started have ended, since those keep the
# output open; to see the moment the program itself ends, use kzw_start and kzw_wait_exit.
# Standard input and output are pipes, so a started child that inherited them instead of
# getting the null device shows it.
# Wine's own complaints go to a file: the test driver prints a line for every command, so
# a call that printed nothing did not get to run, and the log then shows what Wine said.
kzw_run() {
  local err="$KZW_SCRATCH/run.err" out rc
  out=$(: | wine "$@" 2>"$err" | tr -d '\r'; exit "${PIPESTATUS[1]}")
  rc=$?
  if [ -n "$out" ]; then
    printf '%s\n' "$out"
  else
    kzw_log "  çıktısız bitti (durum $rc): $*; wine: $(tr '\n' ' ' <"$err")"
  fi
  return "$rc"
}

# Starts the driver that stays running for the quick commands (see serve in driver.cpp),
# talking to it through two named pipes held open by this shell.
kzw_serve_start() {
  local in="$KZW_SCRATCH/serve.in" out="$KZW_SCRATCH/serve.out"
  # A driver started again replaces the one before, its pipes and its failure mark.
  if [ -n "${KZW_SERVE_IN:-}" ]; then exec {KZW_SERVE_IN}>&- {KZW_SERVE_OUT}<&-; fi
  KZW_SERVE_PID=""
  rm -f "$in" "$out" "$KZW_SCRATCH/serve.off"
  mkfifo "$in" "$out" || return 0
  # Each side opens the request pipe first and then the answer pipe, so neither waits forever.
  wine "$KZW_DRIVER" serve <"$in" >"$out" 2>"$KZW_SCRATCH/serve.err" &
  KZW_SERVE_PID=$!
  exec {KZW_SERVE_IN}>"$in" {KZW_SERVE_OUT}<"$out"
}

# Runs the test driver in a process of its own, for a check that needs one.
kzw_driver_alone() { kzw_run "$KZW_DRIVER" "$@"; }

# Runs the test driver (see driver.cpp for its commands). Each goes to the driver that stays
# running, which takes the quick ones and turns the others away; those, and all of them once
# that driver has failed, start the driver anew.
kzw_driver() {
  if [ -n "${KZW_SERVE_PID:-}" ] && [ ! -e "$KZW_SCRATCH/serve.off" ] &&
    [[ "$*" != *[$'\t\n']* ]] && kill -0 "$KZW_SERVE_PID" 2>/dev/null; then
    kzw_served "$@"
    return
  fi
  kzw_driver_alone "$@"
}

# One command to the driver that stays running; its output on stdout, its status returned.
# The answer is read whole before any of it is printed, so a reader that stops early (a pipe
# into head) cannot cut it off; a tag of its own tells it from the answer to an earlier call
# that gave up. An answer that stops coming (the driver gone or stuck) sets that driver aside
# for good, by a file, since the call usually runs in a subshell.
kzw_served() {
  local tag="$BASHPID.$RANDOM$RANDOM" line answer="" status
  (
    IFS=$'\t'
    printf '%s\t%s\n' "$tag" "$*"
  ) >&"$KZW_SERVE_IN"
  while IFS= read -r -t 120 line <&"$KZW_SERVE_OUT"; do
    line=${line%$'\r'}
    case "$line" in
      "kz-end=$tag "*)
        status=${line#kz-end=$tag }
        # A command that needs a process of its own (see servable in driver.cpp).
        if [ "$status" = 2 ] && [ "$answer" = $'error=not-served\n' ]; then
          kzw_driver_alone "$@"
          return
        fi
        printf '%s' "$answer"
        return "$status"
        ;;
      kz-end=*) answer="" ;; # the end of an earlier call's answer: none of it is ours
      *) answer+="$line"$'\n' ;;
    esac
  done
  : >"$KZW_SCRATCH/serve.off"
  kzw_log "  kalıcı sürücü yanıt vermedi: $*; wine: $(tr '\n' ' ' <"$KZW_SCRATCH/serve.err" 2>/dev/null)"
  return 1
}

# Starts the test driver in the background with its output going to FILE; KZW_PID is its id.
kzw_start() {
  local out="$1"
  shift
  : >"$out"
  : | wine "$KZW_DRIVER" "$@" >"$out" 2>"$out.err" &
  KZW_PID=$!
  KZW_START_OUT="$out"
}

# Waits up to SECONDS until FILE has a line matching the regular expression PATTERN.
kzw_wait_line() {
  local file="$1" pattern="$2" seconds="$3" i
  for i in $(seq 1 $((seconds * 10))); do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Prints the ids of the processes whose command line matches the regular expression
# PATTERN and that run in this run's prefix: other Wine sessions on the machine are not ours.
kzw_prefix_pids() {
  local p
  # A process caught as it exits has no readable environment any more; the redirection of
  # stderr comes first so that the shell's own complaint about the file goes with it.
  for p in $(pgrep -f "$1"); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
}

# Waits (up to 60 s) until the driver's output FILE holds an "exit=" line, which the driver's
# run command writes as soon as the program it ran has ended.
kzw_wait_exit() { kzw_wait_line "$1" '^exit=' 60; }

# The value of "key=" in key=value output given on stdin.
kzw_field() { sed -n "s/^$1=//p" | head -n 1; }

# Waits for our message box, reads its caption, text and buttons into KZW_BOX (the
# driver's key=value lines; text with \n for line breaks), then answers it by pressing KEY
# through the X server, as a person would (y / n / Return).
kzw_answer_box() {
  local key="$1" win="" i
  for i in $(seq 1 150); do
    win=$(xdotool search --name '^Kipra Zunto$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then
    KZW_BOX="error=nobox"
    return 1
  fi
  KZW_BOX=$(kzw_driver box - 5000)
  xdotool windowfocus "$win" 2>/dev/null
  sleep 0.2
  xdotool key "$key"
}

# Waits for our message box, reads it into KZW_BOX and presses a button by its id
# (yes / no / ok) from inside Wine; works without keyboard focus. The wait is long
# because a first start in a fresh prefix on a loaded machine can take over 15 s.
kzw_click_box() {
  KZW_BOX=$(kzw_driver box "$1" "${2:-30000}")
  kzw_no_box_report
}

# The same for the box whose text begins with PREFIX, when more than one box is open.
kzw_click_box_text() {
  KZW_BOX=$(kzw_driver box "$1" 30000 "$2")
  kzw_no_box_report
}

# When no box came, shows where the program stood: what the last started program has printed
# so far and which Windows programs run in this prefix. The checks on the box fail after it.
kzw_no_box_report() {
  grep -q '^error=nobox' <<<"$KZW_BOX" || return 0
  local p
  printf '  kutu gelmedi; son başlatılanın çıktısı: %s; wine: %s\n' \
    "$(tr '\n' ' ' 2>/dev/null <"${KZW_START_OUT:-/dev/null}")" \
    "$(tr '\n' ' ' 2>/dev/null <"${KZW_START_OUT:-/dev/null}.err")"
  for p in $(kzw_prefix_pids '\.exe'); do
    printf '  önekte çalışan: %s\n' "$(tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline" | sed 's/ *$//')"
  done
}

# Exports a registry key to a UTF-8 file (reg export writes UTF-16; `reg query` would
# mangle Turkish letters through the OEM code page).
kzw_reg_export() {
  local key="$1" out="$2" raw="$KZW_SCRATCH/export.reg"
  rm -f "$raw"
  wine reg export "$key" "$(kzw_winpath "$raw")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16LE -t UTF-8 "$raw" | tr -d '\r' >"$out"
}

# Puts the stand-in browser at a C: path of the prefix (creating its folders).
kzw_browser_put() {
  local u
  u=$(kzw_unixpath "$1")
  mkdir -p "$(dirname "$u")"
  cp "$KZW_FAKE_BROWSER" "$u"
}

# Removes every browser candidate of the prefix, files and folders alike.
kzw_browser_clear() {
  rm -rf "$KZW_C/Program Files/Microsoft" "$KZW_C/Program Files (x86)/Microsoft" \
    "$KZW_C/Program Files/Google" "$KZW_C/Program Files (x86)/Google" \
    "$KZW_USER_DIR/AppData/Local/Microsoft/Edge" "$KZW_USER_DIR/AppData/Local/Google"
  rm -f "$KZW_BROWSER_LOG_UNIX"
}

# Waits (up to 20 s) until the stand-in browser has written its record, then prints it.
kzw_browser_record() {
  local i
  for i in $(seq 1 200); do
    [ -s "$KZW_BROWSER_LOG_UNIX" ] && break
    sleep 0.1
  done
  cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null
}

# Runs one test case: kzw_case NAME FUNCTION. The case passes when every check in it holds.
# A case leaves nothing running behind it (no open box, no lingering program).
kzw_case() {
  local name="$1"
  shift
  KZW_CASE_FAILED=0
  echo "== $name"
  "$@"
  if [ "$KZW_CASE_FAILED" -eq 0 ]; then
    KZW_PASSED=$((KZW_PASSED + 1))
  else
    KZW_FAILED=$((KZW_FAILED + 1))
    KZW_FAILURES+=("$name")
  fi
}

# One check inside a case: kzw_check NAME ACTUAL EXPECTED
kzw_check() {
  local name="$1" actual="$2" expected="$3"
  if [ "$actual" == "$expected" ]; then
    printf '  ok   %s\n' "$name"
  else
    KZW_CASE_FAILED=1
    printf '  FAIL %s\n       beklenen: %q\n       gelen:    %q\n' "$name" "$expected" "$actual"
  fi
}

# A check that a command succeeds: kzw_ok NAME COMMAND...
kzw_ok() {
  local name="$1"
  shift
  if "$@"; then kzw_check "$name" yes yes; else kzw_check "$name" no yes; fi
}

# Prints the failed cases and the closing line; returns non-zero when any case failed.
kzw_summary() {
  echo
  local f
  for f in "${KZW_FAILURES[@]}"; do echo "başarısız: $f"; done
  echo "$KZW_PASSED passed, $KZW_FAILED failed"
  [ "$KZW_FAILED" -eq 0 ]
}
