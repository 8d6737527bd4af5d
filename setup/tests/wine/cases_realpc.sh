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
  local p
  for p in $(pgrep -f 'kz_wine_driver\.exe hold'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && kill "$p"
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
  kzw_ok "made read-only" test "$(wine attrib "$KZI_DIR\\KipraZunto.exe" 2>/dev/null | cut -c1-12 | tr -d ' \r')" = AHR
  kzi_update_accepted
}

# Each failure of installation the user is told of, with what it leaves.
kzr_install_failures() {
  local exe_u="$KZI_DIR_U/KipraZunto.exe" desk_u
  desk_u=$(kzw_unixpath "$KZI_DESKTOP")

  # The desktop folder is missing: documents and program file are written, nothing after.
  kzi_clean
  kzw_browser_put "$KZI_EDGE"
  rm -rf "$desk_u"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "no desktop" 'Kurulum tamamlanamadı:\n\nmasaüstü klasörü bulunamadı' ok ok
  kzi_exit "no desktop: exit status 1" 1
  kzw_ok "no desktop: documents written" kzi_docs_match_payload
  kzw_ok "no desktop: program file written" test -f "$exe_u"
  kzw_ok "no desktop: no Start-menu folder" test ! -e "$(kzw_unixpath "$KZI_MENU")"
  kzw_ok "no desktop: no uninstall entry" kzi_reg_missing
  kzw_check "no desktop: no browser" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
  mkdir -p "$desk_u"

  # The desktop shortcut cannot be written (a folder of its name is in the way).
  kzi_clean
  mkdir -p "$desk_u/Kipra Zunto.lnk"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "desktop shortcut" 'Kurulum tamamlanamadı:\n\nmasaüstü simgesi oluşturulamadı: kısayol dosyası yazılamadı' ok
  kzi_exit "desktop shortcut: exit status 1" 1
  kzw_check "desktop shortcut: no Start-menu shortcut" "$(find "$(kzw_unixpath "$KZI_MENU")" -name '*.lnk' 2>/dev/null | wc -l)" 0
  kzw_ok "desktop shortcut: no uninstall entry" kzi_reg_missing
  rmdir "$desk_u/Kipra Zunto.lnk"

  # A game document is held open by another program.
  kzi_install
  kzr_hold "$KZI_DIR\\uygulama\\index.html"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "document held" 'Kurulum tamamlanamadı:\n\noyun dosyaları yazılamadı (oyun açıksa kapatıp tekrar deneyin)' ok
  kzi_exit "document held: exit status 1" 1
  kzr_release

  # The program file is held open.
  kzr_hold "$KZI_EXE"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "program held" 'Kurulum tamamlanamadı:\n\nprogram dosyası yazılamadı (oyun açıksa kapatıp tekrar deneyin)' ok
  kzi_exit "program held: exit status 1" 1
  kzr_release
  kzw_check "program held: the game was not opened" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""

  # The uninstall entry cannot be created: installation still succeeds.
  local parent='Software\Microsoft\Windows\CurrentVersion\Uninstall'
  kzi_clean
  kzw_check "uninstall list made volatile" "$(kzw_driver reg-volatile "$parent")" result=ok
  kzi_install
  kzw_ok "no entry: installation done all the same" test -f "$(kzw_unixpath "$KZI_DESKTOP")/Kipra Zunto.lnk"
  kzw_ok "no entry: uninstall entry missing" kzi_reg_missing
  kzi_expect_link "$KZI_MENU\\Kipra Zunto - Kaldır.lnk" "--kaldir"
  wine reg delete "HKCU\\$parent" /f >/dev/null 2>&1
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
kzw_case "gerçek PC: salt okunur ve gizli dosyalar güncellenir" kzr_update_read_only
kzw_case "kurulum hataları: masaüstü, kısayol, belge, program dosyası, kaldırma kaydı" kzr_install_failures
kzw_case "kurulum: kurulu program çalışırken" kzr_install_while_running
kzw_case "kaldırma: açık tutulan dosya kalır, uyarı klasörü söyler" kzr_remove_held
kzw_case "kaldırma: kısa süre tutulan dosya yeniden denenir" kzr_remove_briefly_held
kzw_case "kaldırma: salt okunur, uzun yollar, dışarı bağlantılar" kzr_remove_everything_hard
kzw_case "kaldırma: kurulu bir şey yokken" kzr_remove_nothing
kzw_case "kaldırma: boşluk ve Türkçe harfli kurulum klasörü" kzr_turkish_path
