# What a real Windows PC does and Wine forgives, as far as Wine shows it: the browser's working
# folder, handles handed down, read-only and hidden files, held files, links, long paths, and
# every failure of installation and removal that the user is told of.
# shellcheck shell=bash

# shellcheck source=install_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/install_lib.sh"

KZR_EDGE_DIR='C:\Program Files (x86)\Microsoft\Edge\Application'
KZR_PARTLY="Kipra Zunto kaldırıldı, ancak bazı dosyaları silinemedi (kullanımda olabilirler). Bilgisayarı yeniden başlattıktan sonra bu klasörü silebilirsiniz:\\n\\n$KZI_DIR"
KZR_HOLD_OUT="$KZW_SCRATCH/hold.out"

# Holds a file of the prefix open without sharing until kzr_release.
kzr_hold() {
  kzw_start "$KZR_HOLD_OUT" hold "$1" "${2:-60000}"
  KZR_HOLD_PID=$KZW_PID
  kzw_wait_line "$KZR_HOLD_OUT" '^held=1' 20 || kzw_check "file held" "$(cat "$KZR_HOLD_OUT")" held=1
}
kzr_release() {
  # The holder is a Wine process of this prefix; its Unix parent is the wine loader we started.
  pkill -P "$KZR_HOLD_PID" 2>/dev/null
  kill "$KZR_HOLD_PID" 2>/dev/null
  wait "$KZR_HOLD_PID" 2>/dev/null
  local p i
  for p in $(kzw_prefix_pids 'kz_wine_driver\.exe hold'); do kill "$p"; done
  # The next case starts only once the holder is gone: a Wine process still being torn down
  # when the next program starts left that case without a single box once.
  for i in $(seq 1 100); do
    [ -z "$(kzw_prefix_pids 'kz_wine_driver\.exe hold')" ] && break
    sleep 0.1
  done
  return 0
}

kzr_cwd() { kzw_browser_record | kzw_field cwd; }

# ---------------------------------------------------------------- cases

# In every way the game is opened, the browser works in its own folder: neither the install
# folder (removal could not delete it while the game is open) nor the downloads folder.
kzr_browser_folder() {
  kzi_clean
  kzw_browser_put "$KZI_EDGE"
  (cd "$KZI_DL" && kzw_start "$KZI_OUT" run "$KZI_SETUP")
  kzw_click_box yes
  kzw_click_box ok
  kzi_exit "installed" 0
  kzw_check "after installing from the downloads folder" "$(kzr_cwd)" "$KZR_EDGE_DIR"
  local lnk
  for lnk in "$KZI_DESKTOP\\Kipra Zunto.lnk" "$KZI_MENU\\Kipra Zunto.lnk"; do
    rm -f "$KZW_BROWSER_LOG_UNIX"
    ( : | wine start "$lnk" >/dev/null 2>&1 & )
    kzw_check "from $lnk" "$(kzr_cwd)" "$KZR_EDGE_DIR"
  done
  rm -f "$KZW_BROWSER_LOG_UNIX"
  (cd "$KZI_DIR_U" && kzw_start "$KZI_OUT" run "$KZI_EXE")
  kzi_exit "installed program" 0
  kzw_check "from the installed program started in its folder" "$(kzr_cwd)" "$KZR_EDGE_DIR"
}

# The game stays open while the adult removes everything: a browser working in the install
# folder would keep it in use. Here the folder goes.
kzr_remove_while_playing() {
  kzi_install
  kzi_profile
  (cd "$KZI_DIR_U" && KZ_BROWSER_LINGER_MS=25000 kzw_start "$KZW_SCRATCH/game.out" run "$KZI_EXE")
  kzw_browser_record >/dev/null
  kzi_remove yes yes
  kzi_exit "first phase ends" 0
  kzw_click_box ok
  kzi_box "removed" "$KZI_REMOVED" ok ok
  kzi_wait_removal_done
  kzw_check "the game was still open" "$(grep -c '^ended=' "$KZW_BROWSER_LOG_UNIX")" 0
  kzw_ok "install folder gone" test ! -e "$KZI_DIR_U"
}

# A script that starts setup and reads its output pipe sees the pipe close when setup ends, not
# when the browser does; nothing the script handed down reaches the browser.
kzr_handles() {
  kzi_install
  local out="$KZW_SCRATCH/probe.out"
  KZ_BROWSER_LINGER_MS=10000 kzw_start "$out" run-probe 3000 "$KZI_EXE"
  kzw_wait_line "$out" '^pipe=' 30
  kzw_check "installed program: pipe closed while the browser runs" "$(kzw_field pipe <"$out")" closed
  local rec
  rec=$(kzw_browser_record)
  kzw_check "browser got the standard streams on the null device" \
    "$(kzw_field stdin <<<"$rec") $(kzw_field stdout <<<"$rec")" "char char"
  kzw_check "browser did not inherit the starter's handle" "$(kzw_field probe <<<"$rec")" absent
  kzw_check "browser still running then" "$(grep -c '^ended=' <<<"$rec")" 0

  # The second phase of removal waits for its last box: the pipe must not wait with it.
  kzw_start "$out" run-probe 3000 "$KZI_EXE" --kaldir
  kzw_click_box yes
  kzw_click_box no
  kzw_wait_line "$out" '^pipe=' 30
  kzw_check "removal: pipe closed while the second phase runs" "$(kzw_field pipe <"$out")" closed
  kzw_click_box ok
  kzi_box "removed" "$KZI_REMOVED" ok
  kzi_wait_removal_done
  wait "$KZW_PID" 2>/dev/null
}

# Files come back read-only and hidden from backups: an update replaces them.
kzr_update_read_only() {
  kzi_install
  local f
  echo eski >"$KZI_DIR_U/uygulama/index.html"
  echo eski >"$KZI_DIR_U/KipraZunto.exe"
  for f in 'uygulama\index.html' 'uygulama\js\app.js' 'KipraZunto.exe'; do
    wine attrib +h "$KZI_DIR\\$f" >/dev/null 2>&1
    chmod a-w "$KZI_DIR_U/${f//\\//}"
  done
  # The shortcuts and the stray script too, restored from a backup the same way.
  echo eski >"$KZI_DIR_U/kaldir.ps1"
  for f in "$KZI_DIR\\kaldir.ps1" "$KZI_DESKTOP\\Kipra Zunto.lnk" "$KZI_MENU\\Kipra Zunto.lnk" \
    "$KZI_MENU\\Kipra Zunto - Kaldır.lnk"; do
    wine attrib +h "$f" >/dev/null 2>&1
    chmod a-w "$(kzw_unixpath "$f")"
  done
  kzw_ok "made read-only" test "$(wine attrib "$KZI_DIR\\KipraZunto.exe" 2>/dev/null | cut -c1-12 | tr -d ' \r')" = AHR
  kzw_ok "shortcut made read-only" test "$(wine attrib "$KZI_DESKTOP\\Kipra Zunto.lnk" 2>/dev/null | cut -c1-12 | tr -d ' \r')" = AHR
  kzi_update_accepted
  kzw_ok "stray script deleted" test ! -e "$KZI_DIR_U/kaldir.ps1"
  kzi_expect_link "$KZI_DESKTOP\\Kipra Zunto.lnk" ""
  kzi_expect_link "$KZI_MENU\\Kipra Zunto - Kaldır.lnk" "--kaldir"
}

# Links planted inside the game's folder (by a sync tool, or another program): an update
# replaces them with the game's own files and never writes through them.
kzr_update_planted_links() {
  kzi_install
  local outside="$KZW_SCRATCH/dışarıda"
  rm -rf "$outside" && mkdir -p "$outside/klasör"
  echo 'değerli belge' >"$outside/belge.txt"
  echo 'ortak ad' >"$outside/ortak.txt"
  echo 'dışarıdaki betik' >"$outside/klasör/app.js"
  rm -f "$KZI_DIR_U/uygulama/index.html" "$KZI_DIR_U/uygulama/css/oyun.css"
  ln -s "$outside/belge.txt" "$KZI_DIR_U/uygulama/index.html"
  ln "$outside/ortak.txt" "$KZI_DIR_U/uygulama/css/oyun.css"
  kzi_update_accepted
  kzw_check "a link's target keeps its content" "$(cat "$outside/belge.txt")" 'değerli belge'
  kzw_check "a hard link's other name keeps its content" "$(cat "$outside/ortak.txt")" 'ortak ad'
  kzw_ok "the link is replaced by a file" test ! -L "$KZI_DIR_U/uygulama/index.html"
  kzw_check "the hard link is replaced by a file of its own" "$(stat -c %h "$KZI_DIR_U/uygulama/css/oyun.css") $(stat -c %h "$outside/ortak.txt")" "1 1"

  # A folder of the game that is a link: Windows removes the junction and makes a real folder;
  # Wine cannot remove a link to a folder, so there the update stops and says so. Either way
  # nothing is written into the folder behind it.
  rm -rf "$KZI_DIR_U/uygulama/js"
  ln -s "$outside/klasör" "$KZI_DIR_U/uygulama/js"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  if [ -L "$KZI_DIR_U/uygulama/js" ]; then
    local text
    text=$(kzw_field text <<<"$KZW_BOX")
    kzw_check "folder link: the update stops" "${text%%\\n*}" 'Kurulum tamamlanamadı:'
  else
    kzi_box "folder link replaced" "$KZI_DONE" ok
  fi
  kzi_exit "folder link: program ended" "$(test -L "$KZI_DIR_U/uygulama/js" && echo 1 || echo 0)"
  kzw_check "folder link: the folder behind it untouched" "$(ls "$outside/klasör") $(cat "$outside/klasör/app.js")" "app.js dışarıdaki betik"
  rm -f "$KZI_DIR_U/uygulama/js"
  rm -rf "$outside"
}

# A game file that is a second name of a read-only, hidden file elsewhere on the disk (a backup
# or deduplicating tool links them): marks belong to the file, not to one name, so clearing
# them to replace the game's name would strip them from the other. The update gives the game a
# file of its own and leaves the other name as it was. The marks are set and read through
# Windows calls; Wine 8 keeps read-only as the file's missing write bits and hidden in an
# attribute of the file, both shared by every name, as Windows does. Wine 8 also lets a rename
# replace a read-only name, which Windows refuses: that the update gets through on Windows is
# not shown here.
kzr_update_read_only_hard_link() {
  kzi_install
  local other_w="$KZW_WHOME\\Documents\\Yedek\\audio.js" other_u game_w="$KZI_DIR\\uygulama\\js\\audio.js"
  other_u=$(kzw_unixpath "$other_w")
  rm -rf "$(dirname "$other_u")" && mkdir -p "$(dirname "$other_u")"
  echo 'yedekteki kopya' >"$other_u"
  rm -f "$KZI_DIR_U/uygulama/js/audio.js"
  ln "$other_u" "$KZI_DIR_U/uygulama/js/audio.js"
  wine attrib +r "$other_w" >/dev/null 2>&1
  wine attrib +h "$other_w" >/dev/null 2>&1
  # 35: read-only, hidden, archive; seen through the game's name as well.
  kzw_check "the other name made read-only and hidden, one file with two names" \
    "$(kzw_driver info "$other_w" | kzw_field attr) $(kzw_driver info "$game_w" | kzw_field attr) $(kzw_driver info "$game_w" | grep -o 'links=[0-9]*')" \
    "35 35 links=2"
  kzi_update_accepted
  kzw_check "the other name keeps its marks" "$(kzw_driver info "$other_w" | kzw_field attr)" 35
  kzw_check "the other name keeps its content" "$(cat "$other_u")" 'yedekteki kopya'
  kzw_check "the game's name is a file of its own" \
    "$(kzw_driver info "$game_w" | grep -o 'links=[0-9]*') $(kzw_driver info "$other_w" | grep -o 'links=[0-9]*')" \
    "links=1 links=1"
  rm -rf "$(dirname "$other_u")"
}

# The later steps of installation made to fail, one at a time: STEP is nodesk (no desktop
# folder), lnkdir (a folder stands where the desktop shortcut goes), lnkheld (another program
# holds the desktop shortcut open, as Controlled Folder Access does) or registry (the list of
# programs refuses the uninstall entry). kzr_break sets it up, kzr_mend takes it away.
KZR_STEPS="nodesk lnkdir lnkheld registry"
KZR_UNINSTALL_PARENT='Software\Microsoft\Windows\CurrentVersion\Uninstall'
kzr_desk_u() { kzw_unixpath "$KZI_DESKTOP"; }
kzr_break() {
  local lnk
  lnk="$(kzr_desk_u)/Kipra Zunto.lnk"
  case "$1" in
    nodesk) rm -rf "$(kzr_desk_u)" ;;
    lnkdir) rm -f "$lnk" && mkdir -p "$lnk" ;;
    lnkheld)
      [ -e "$lnk" ] || echo 'başka bir programın' >"$lnk"
      kzr_hold "$KZI_DESKTOP\\Kipra Zunto.lnk" 120000
      ;;
    registry)
      kzw_check "uninstall list made volatile" "$(kzw_driver reg-volatile "$KZR_UNINSTALL_PARENT")" result=ok
      ;;
  esac
}
kzr_mend() {
  case "$1" in
    nodesk) mkdir -p "$(kzr_desk_u)" ;;
    lnkdir) rmdir "$(kzr_desk_u)/Kipra Zunto.lnk" ;;
    lnkheld) kzr_release ;;
    registry) wine reg delete "HKCU\\$KZR_UNINSTALL_PARENT" /f >/dev/null 2>&1 ;;
  esac
}
kzr_step_error() {
  case "$1" in
    nodesk) echo 'masaüstü klasörü bulunamadı' ;;
    lnkdir | lnkheld) echo 'masaüstü simgesi oluşturulamadı: kısayol dosyası yazılamadı' ;;
    registry) echo 'programlar listesine kaldırma kaydı yazılamadı: kayıt anahtarı oluşturulamadı' ;;
  esac
}

# Runs the setup file with the step broken, answers Yes and reads the error box.
kzr_failing_setup() {
  local step="$1" what="$2"
  rm -f "$KZW_BROWSER_LOG_UNIX"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzi_box "$step, $what: question" "$3" yes,no
  kzw_click_box ok
  kzi_box "$step, $what: the step is named" "Kurulum tamamlanamadı:\\n\\n$(kzr_step_error "$step")" ok
  kzi_exit "$step, $what: exit status 1" 1
  kzw_check "$step, $what: the game was not opened" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
}

# A first installation that fails at a later step leaves nothing of the game: no folder, no
# program, no shortcut, no entry.
kzr_first_install_fails() {
  local step lnks
  for step in $KZR_STEPS; do
    kzi_clean
    kzw_browser_put "$KZI_EDGE"
    kzr_break "$step"
    kzr_failing_setup "$step" "first installation" "$KZI_ASK_INSTALL"
    kzr_mend "$step"
    kzw_ok "$step: no install folder" test ! -e "$KZI_DIR_U"
    kzw_ok "$step: no Start-menu folder" test ! -e "$(kzw_unixpath "$KZI_MENU")"
    kzw_ok "$step: no uninstall entry" kzi_reg_missing
    lnks=$(find "$KZW_USER_DIR" -name '*.lnk' | wc -l)
    if [ "$step" = lnkheld ]; then
      # The held file was there before and is not the installation's to delete.
      kzw_check "$step: only the other program's file" "$lnks $(cat "$(kzr_desk_u)/Kipra Zunto.lnk")" "1 başka bir programın"
    else
      kzw_check "$step: no shortcut" "$lnks" 0
    fi
  done
  # Installing again over the profile an earlier removal kept: the child's progress stays.
  kzi_clean
  kzi_profile
  kzr_break lnkdir
  kzr_failing_setup lnkdir "over a kept profile" "$KZI_ASK_INSTALL"
  kzr_mend lnkdir
  kzw_check "kept profile: the install folder holds only it" "$(ls "$KZI_DIR_U")" profil
  kzw_check "kept profile: progress intact" "$(cat "$KZI_DIR_U/profil/Default/Local Storage")" "yıldız=42"
  kzi_clean
}

# An update that fails at a later step leaves a game that starts and that removal takes away.
kzr_update_fails() {
  local step
  for step in $KZR_STEPS; do
    kzi_install
    kzr_break "$step"
    kzr_failing_setup "$step" "update" "$KZI_ASK_UPDATE"
    kzr_mend "$step"
    kzw_ok "$step: documents in place" kzi_docs_match_payload
    rm -f "$KZW_BROWSER_LOG_UNIX"
    kzw_start "$KZI_OUT" run "$KZI_EXE"
    kzi_exit "$step: the installed game starts" 0
    kzw_check "$step: the game opens" "$(kzw_browser_record | kzw_field arg1)" \
      "--app=file:///$KZW_WHOME_URL/AppData/Local/KipraZunto/uygulama/index.html"
    kzi_remove yes yes
    kzw_click_box ok 20000
    kzi_box "$step: removed" "$KZI_REMOVED" ok ok
    kzi_wait_removal_done
    kzw_ok "$step: install folder gone" test ! -e "$KZI_DIR_U"
    kzw_check "$step: no shortcut left" "$(find "$KZW_USER_DIR" -name '*.lnk' | wc -l)" 0
    kzw_ok "$step: no entry left" kzi_reg_missing
  done
}

# Failures of the early steps: a held document or program file stops an update, which the
# adult is told of; the game that was there stays.
kzr_install_failures() {
  kzi_install
  kzr_hold "$KZI_DIR\\uygulama\\index.html"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "document held" 'Kurulum tamamlanamadı:\n\noyun dosyaları yazılamadı (oyun açıksa kapatıp tekrar deneyin)' ok
  kzi_exit "document held: exit status 1" 1
  kzr_release
  kzw_ok "document held: the program file stays" cmp -s "$KZI_DL/KipraZunto_Kurulum.exe" "$KZI_DIR_U/KipraZunto.exe"
  kzw_ok "document held: the entry stays" test "$(kzw_driver reg-read "$KZI_KEY" DisplayName | kzw_field sz)" = "Kipra Zunto"

  kzr_hold "$KZI_EXE"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "program held" 'Kurulum tamamlanamadı:\n\nprogram dosyası yazılamadı (oyun açıksa kapatıp tekrar deneyin)' ok
  kzi_exit "program held: exit status 1" 1
  kzr_release
  kzw_check "program held: the game was not opened" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
  kzw_ok "program held: the program file is whole" cmp -s "$KZI_DL/KipraZunto_Kurulum.exe" "$KZI_DIR_U/KipraZunto.exe"
  kzw_check "program held: no half-written copy beside it" "$(ls "$KZI_DIR_U")" "$(printf 'KipraZunto.exe\nuygulama')"
}

# Installing while the installed program runs: its file is in use.
kzr_install_while_running() {
  kzi_install
  # The installed program, waiting at its first removal question, is a running program.
  kzw_start "$KZW_SCRATCH/running.out" run "$KZI_EXE" --kaldir
  local running=$KZW_PID
  KZW_BOX=$(kzw_driver box - 15000)
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box_text yes 'Kipra Zunto bu bilgisayarda'
  kzw_click_box_text ok 'Kurulum tamamlanamadı'
  kzi_box "while running" 'Kurulum tamamlanamadı:\n\nprogram dosyası yazılamadı (oyun açıksa kapatıp tekrar deneyin)' ok
  kzi_exit "while running: exit status 1" 1
  kzw_click_box_text no 'Kipra Zunto bilgisayardan'
  wait "$running" 2>/dev/null
}

# A file held open without sharing survives removal: the adult is told, and the folder named.
kzr_remove_held() {
  kzi_install
  kzi_profile
  kzr_hold "$KZI_DIR\\uygulama\\index.html" 30000
  kzi_remove yes yes
  kzw_click_box ok 20000
  kzi_box "removal with a held file" "$KZR_PARTLY" ok ok
  kzi_wait_removal_done
  kzw_ok "held file still there" test -f "$KZI_DIR_U/uygulama/index.html"
  kzw_ok "program file gone" test ! -e "$KZI_DIR_U/KipraZunto.exe"
  kzw_ok "desktop shortcut gone" test ! -e "$(kzw_unixpath "$KZI_DESKTOP")/Kipra Zunto.lnk"
  kzw_ok "Start-menu folder gone" test ! -e "$(kzw_unixpath "$KZI_MENU")"
  kzw_ok "uninstall entry gone" kzi_reg_missing
  kzw_ok "profile gone" test ! -e "$KZI_DIR_U/profil"
  kzr_release
}

# A file held only for a moment (a scanner) is deleted by the retries: the plain done box.
kzr_remove_briefly_held() {
  kzi_install
  kzr_hold "$KZI_DIR\\uygulama\\index.html" 3000
  kzi_remove yes yes
  kzw_click_box ok 20000
  kzi_box "removal after a brief hold" "$KZI_REMOVED" ok ok
  kzi_wait_removal_done
  kzw_ok "install folder gone" test ! -e "$KZI_DIR_U"
  kzr_release
}

# Read-only and hidden items, a profile deeper than 260 characters, and links out of the install
# folder: everything inside goes, nothing outside is touched.
kzr_remove_everything_hard() {
  kzi_install
  local deep="$KZI_DIR_U/profil/Default" i outside="$KZW_SCRATCH/dışarıdaki klasör"
  for i in $(seq 1 12); do deep="$deep/IndexedDB klasörü $i"; done
  mkdir -p "$deep"
  echo ses >"$deep/kayit.bin"
  kzw_check "profile path longer than 260" "$(( $(printf '%s' "${deep#"$KZW_C"}/kayit.bin" | wc -m) > 260 ))" 1
  chmod a-w "$KZI_DIR_U/uygulama/index.html" "$deep/kayit.bin"
  wine attrib +h +s "$KZI_DIR\\uygulama\\js\\app.js" >/dev/null 2>&1
  rm -rf "$outside" && mkdir -p "$outside/iç"
  echo değerli >"$outside/iç/belge.txt"
  ln -s "$outside" "$KZI_DIR_U/profil/bağlantı"
  ln -s "$outside/iç/belge.txt" "$KZI_DIR_U/uygulama/belge-bağlantısı.txt"
  kzi_remove yes yes
  kzw_click_box ok 20000
  kzi_wait_removal_done
  kzw_check "outside the install folder untouched" "$(cat "$outside/iç/belge.txt" 2>/dev/null)" değerli
  kzw_check "no file left inside" "$(find "$KZI_DIR_U" -type f 2>/dev/null | wc -l)" 0
  kzw_ok "the long profile path gone" test ! -e "$KZI_DIR_U/profil/Default"
  # Windows removes a link itself; Wine 8 can delete neither a Unix link to a folder nor, without
  # deleting its target, one to a file, so they stay here. Either way the box tells the truth.
  if [ -e "$KZI_DIR_U" ]; then
    kzi_box "links left: the warning" "$KZR_PARTLY" ok ok
    kzw_check "only the links are left" "$(cd "$KZI_DIR_U" && find . ! -type d | sort | tr '\n' ' ')" \
      "./profil/bağlantı ./uygulama/belge-bağlantısı.txt "
  else
    kzi_box "removed" "$KZI_REMOVED" ok ok
  fi
  rm -rf "$KZI_DIR_U" "$outside"
}

# An install folder that is itself a link (a junction on Windows) to a folder elsewhere: removal
# takes the link, not what lies behind it, and names that real folder in its warning.
kzr_remove_linked_folder() {
  kzi_install
  kzi_profile
  local real_w="$KZW_WHOME\\Başka Yer\\KipraZunto" real_u
  real_u=$(kzw_unixpath "$real_w")
  rm -rf "$(dirname "$real_u")" && mkdir -p "$(dirname "$real_u")"
  mv "$KZI_DIR_U" "$real_u"
  ln -s "$real_u" "$KZI_DIR_U"
  kzi_remove yes yes
  kzw_click_box ok 20000
  kzi_box "linked folder: the real folder is named" \
    "Kipra Zunto kaldırıldı, ancak bazı dosyaları silinemedi (kullanımda olabilirler). Bilgisayarı yeniden başlattıktan sonra bu klasörü silebilirsiniz:\\n\\n$real_w" ok ok
  kzi_wait_removal_done
  kzw_check "behind the link: untouched" \
    "$(cat "$real_u/profil/Default/Local Storage") $(test -f "$real_u/KipraZunto.exe" && echo program) $(test -f "$real_u/uygulama/index.html" && echo belgeler)" \
    "yıldız=42 program belgeler"
  kzw_ok "shortcuts gone" test ! -e "$(kzw_unixpath "$KZI_DESKTOP")/Kipra Zunto.lnk" -a ! -e "$(kzw_unixpath "$KZI_MENU")"
  kzw_ok "uninstall entry gone" kzi_reg_missing
  rm -rf "$KZI_DIR_U" "$(dirname "$real_u")"
}

# Removal where nothing is installed: both questions, nothing to delete, the done box.
kzr_remove_nothing() {
  kzi_clean
  KZI_REMOVE_EXE="$KZI_SETUP" kzi_remove yes yes
  kzw_click_box ok
  kzi_box "nothing installed" "$KZI_REMOVED" ok ok
  kzi_wait_removal_done
  kzw_ok "still nothing" test ! -e "$KZI_DIR_U"
}

# An install folder under a user folder with a blank and Turkish letters, there and back.
kzr_turkish_path() {
  local local_w="$KZW_WHOME\\Öğretmen Şule\\AppData\\Local" dir_u
  dir_u=$(kzw_unixpath "$local_w\\KipraZunto")
  mkdir -p "$(kzw_unixpath "$local_w")"
  kzi_install --env "LOCALAPPDATA=$local_w"
  kzw_ok "installed there" test -f "$dir_u/uygulama/index.html"
  mkdir -p "$dir_u/profil/Default" && echo x >"$dir_u/profil/Default/kayit"
  KZI_REMOVE_EXE="$local_w\\KipraZunto\\KipraZunto.exe" kzi_remove yes yes --env "LOCALAPPDATA=$local_w"
  kzw_click_box ok 20000
  kzi_box "removed" "$KZI_REMOVED" ok ok
  kzi_wait_removal_done
  kzw_ok "install folder gone" test ! -e "$dir_u"
  kzw_ok "its parent stays" test -d "$(kzw_unixpath "$local_w")"
  rm -rf "$(kzw_unixpath "$KZW_WHOME\\Öğretmen Şule")"
}

kzw_case "gerçek PC: tarayıcı kendi klasöründe çalışır (kurulum, kısayollar, kurulu program)" kzr_browser_folder
kzw_case "gerçek PC: oyun açıkken her şey kaldırılır" kzr_remove_while_playing
kzw_case "gerçek PC: tarayıcıya yalnız boş aygıt tutamaçları geçer" kzr_handles
kzw_case "gerçek PC: salt okunur ve gizli dosyalar, kısayollar güncellenir" kzr_update_read_only
kzw_case "güncelleme: oyun klasörüne konmuş bağlantıların içine yazmaz" kzr_update_planted_links
kzw_case "güncelleme: sabit bağlantının dışarıdaki adı salt okunur ve gizli kalır" kzr_update_read_only_hard_link
kzw_case "ilk kurulum sonraki bir adımda başarısız: oyundan hiçbir şey kalmaz" kzr_first_install_fails
kzw_case "güncelleme sonraki bir adımda başarısız: oyun açılır, kaldırma siler" kzr_update_fails
kzw_case "kurulum hataları: tutulan belge, tutulan program dosyası" kzr_install_failures
kzw_case "kurulum: kurulu program çalışırken" kzr_install_while_running
kzw_case "kaldırma: açık tutulan dosya kalır, uyarı klasörü söyler" kzr_remove_held
kzw_case "kaldırma: kısa süre tutulan dosya yeniden denenir" kzr_remove_briefly_held
kzw_case "kaldırma: salt okunur, uzun yollar, dışarı bağlantılar" kzr_remove_everything_hard
kzw_case "kaldırma: kurulum klasörü bir bağlantıysa yalnız bağlantı gider" kzr_remove_linked_folder
kzw_case "kaldırma: kurulu bir şey yokken" kzr_remove_nothing
kzw_case "kaldırma: boşluk ve Türkçe harfli kurulum klasörü" kzr_turkish_path
