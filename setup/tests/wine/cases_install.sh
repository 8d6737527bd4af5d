# Installation, update, launch of the installed copy and removal, end to end: the real
# setup program run as a user would, every message box read and answered from outside.
# shellcheck shell=bash

# shellcheck source=install_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/install_lib.sh"

# ---------------------------------------------------------------- cases

kzi_no_browser() {
  kzi_clean
  kzw_browser_clear
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzi_box "install question" "$KZI_ASK_INSTALL" yes,no
  kzw_click_box ok
  kzi_box "no-browser message" "$KZI_NO_BROWSER" ok
  kzi_exit "exit status 1" 1
  kzw_ok "no install folder" test ! -e "$KZI_DIR_U"
  kzw_ok "no uninstall entry" kzi_reg_missing
  kzw_check "no shortcut" "$(find "$KZW_USER_DIR" -name '*.lnk' | wc -l)" 0
}

# An empty or relative LOCALAPPDATA must not make setup install into, or remove, a folder
# relative to where it was started.
kzi_bad_local_appdata() {
  kzi_clean
  kzw_browser_put "$KZI_EDGE"
  local cwd="$KZW_SCRATCH/başlangıç" value
  rm -rf "$cwd" && mkdir -p "$cwd/KipraZunto/uygulama"
  echo eski >"$cwd/KipraZunto/uygulama/index.html"
  for value in "" 'göreli\klasör' 'C:göreli' '\users\kimse'; do
    (cd "$cwd" && kzw_start "$KZI_OUT" --env "LOCALAPPDATA=$value" run "$KZI_SETUP")
    kzw_click_box ok
    kzi_box "setup with LOCALAPPDATA '$value'" "$KZI_NO_DIR" ok
    kzi_exit "exit status 1" 1
    (cd "$cwd" && kzw_start "$KZI_OUT" --env "LOCALAPPDATA=$value" run "$KZI_SETUP" --kaldir)
    kzw_click_box ok
    kzi_box "removal with LOCALAPPDATA '$value'" "$KZI_NO_DIR" ok
    kzi_exit "exit status 1" 1
    (cd "$cwd" && kzw_start "$KZI_OUT" --env "LOCALAPPDATA=$value" run "$KZI_SETUP" \
      --kaldir-tamamla KipraZunto hepsi)
    kzi_exit "second phase does nothing" 0
  done
  kzw_check "the folder it was started in is untouched" \
    "$(cd "$cwd" && find . | sort | tr '\n' ' ')" ". ./KipraZunto ./KipraZunto/uygulama ./KipraZunto/uygulama/index.html "
  kzw_ok "nothing installed" test ! -e "$KZI_DIR_U"
  kzw_check "no browser started" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
}

kzi_first_install() {
  kzi_clean
  kzw_browser_put "$KZI_EDGE"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzi_box "install question" "$KZI_ASK_INSTALL" yes,no
  KZW_BOX=$(kzw_driver box - 15000)
  kzi_box "installation done" "$KZI_DONE" ok
  # The game opens only once the adult has read that installation is done.
  kzw_check "no browser before the message is closed" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
  kzw_click_box ok
  kzi_exit "exit status 0" 0
  kzi_expect_browser

  kzw_ok "program file is a byte copy of the setup file" cmp -s "$KZI_DL/KipraZunto_Kurulum.exe" "$KZI_DIR_U/KipraZunto.exe"
  kzw_ok "game documents equal the archive" kzi_docs_match_payload
  kzw_ok "no profile is made by setup" test ! -e "$KZI_DIR_U/profil"
  kzi_expect_link "$KZI_DESKTOP\\Kipra Zunto.lnk" ""
  kzi_expect_link "$KZI_MENU\\Kipra Zunto.lnk" ""
  kzi_expect_link "$KZI_MENU\\Kipra Zunto - Kaldır.lnk" "--kaldir"

  local size
  size=$((($(stat -c %s "$KZI_DIR_U/KipraZunto.exe") + 2 * $(stat -c %s "$KZW_BUILD/payload.zip")) / 1024))
  local name want
  while IFS='|' read -r name want; do
    kzw_check "uninstall entry: $name" "$(kzi_reg "$name" | tr '\n' ' ')" "$want"
  done <<EOF
DisplayName|type=1 sz=Kipra Zunto 
DisplayVersion|type=1 sz=$KZW_VERSION 
Publisher|type=1 sz=$KZW_MAKER 
URLInfoAbout|type=1 sz=$KZW_MAKER_URL 
HelpLink|type=1 sz=$KZW_MAKER_URL 
DisplayIcon|type=1 sz=$KZI_EXE,0 
InstallLocation|type=1 sz=$KZI_DIR 
UninstallString|type=1 sz="$KZI_EXE" --kaldir 
InstallDate|type=1 sz=$(date +%Y%m%d) 
EstimatedSize|type=4 dword=$size 
NoModify|type=4 dword=1 
NoRepair|type=4 dword=1 
EOF
  kzw_check "uninstall entry has twelve values" \
    "$(kzw_reg_export "HKCU\\$KZI_KEY" "$KZW_SCRATCH/entry.reg" && grep -c '^"' "$KZW_SCRATCH/entry.reg")" 12
}

# The installed copy only opens the game: no question, whatever letter case or symbolic link
# leads to it.
kzi_installed_copy() {
  local path link="$KZW_SCRATCH/bağlantı/Kipra Zunto.exe"
  mkdir -p "$(dirname "$link")"
  ln -sfn "$KZI_DIR_U/KipraZunto.exe" "$link"
  for path in "$KZI_EXE" "C:\\USERS\\${KZW_WUSER^^}\\appdata\\local\\KIPRAzunto\\kiprazunto.EXE" \
    "$(kzw_winpath "$link")"; do
    rm -f "$KZW_BROWSER_LOG_UNIX"
    kzw_start "$KZI_OUT" run "$path"
    kzi_exit "$path: exit status 0" 0
    kzi_no_box "$path: no question"
    kzi_expect_browser
  done
  # A copy anywhere else, under any name, is a setup file: it offers the update.
  cp "$KZI_DIR_U/KipraZunto.exe" "$(kzw_unixpath "$KZI_DESKTOP")/oyun.exe"
  kzw_start "$KZI_OUT" run "$KZI_DESKTOP\\oyun.exe"
  kzw_click_box no
  kzi_box "copy elsewhere asks to update" "$KZI_ASK_UPDATE" yes,no
  kzi_exit "exit status 0" 0
  rm -f "$(kzw_unixpath "$KZI_DESKTOP")/oyun.exe"
}

kzi_update_no() {
  kzi_profile
  echo 'değiştirildi' >"$KZI_DIR_U/uygulama/index.html"
  rm -f "$KZW_BROWSER_LOG_UNIX"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box no
  kzi_box "update question" "$KZI_ASK_UPDATE" yes,no
  kzi_exit "exit status 0" 0
  kzw_check "documents unchanged" "$(cat "$KZI_DIR_U/uygulama/index.html")" "değiştirildi"
  kzw_check "no browser started" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
  kzi_no_box "no further message"
}

kzi_update_yes() {
  echo eski >"$KZI_DIR_U/KipraZunto.exe"
  echo 'eski sürümden' >"$KZI_DIR_U/uygulama/js/eski.js"
  echo 'değiştirildi' >"$KZI_DIR_U/uygulama/index.html"
  rm -f "$KZW_BROWSER_LOG_UNIX"
  kzi_update_accepted
  kzi_expect_browser
  kzw_check "profile kept" "$(cat "$KZI_DIR_U/profil/Default/Local Storage")" "yıldız=42"
  kzw_ok "a document the archive lacks is left" test -f "$KZI_DIR_U/uygulama/js/eski.js"
}

# A second phase for any folder but the install folder, or without its mode word, does nothing.
kzi_finish_refused() {
  local foreign="$KZW_WHOME\\Yabancı Klasör\\KipraZunto" fu
  fu=$(kzw_unixpath "$foreign")
  mkdir -p "$fu/uygulama" "$fu/profil"
  echo x >"$fu/uygulama/index.html"
  echo x >"$fu/profil/kayit"
  echo x >"$fu/KipraZunto.exe"
  local snapshot
  snapshot=$(cd "$KZW_C" && find . -path ./windows -prune -o -print | sort | md5sum)
  kzw_start "$KZI_OUT" run "$KZI_SETUP" --kaldir-tamamla "$foreign" hepsi
  kzi_exit "foreign folder: exit status 0" 0
  kzw_start "$KZI_OUT" run "$KZI_SETUP" --kaldir-tamamla "$KZI_DIR\\profil" hepsi
  kzi_exit "folder inside the install folder: exit status 0" 0
  kzw_start "$KZI_OUT" run "$KZI_SETUP" --kaldir-tamamla "$KZI_DIR"
  kzi_exit "no mode word: exit status 0" 0
  kzi_no_box "no message"
  kzw_check "nothing deleted" "$(cd "$KZW_C" && find . -path ./windows -prune -o -print | sort | md5sum)" "$snapshot"
  kzw_ok "uninstall entry kept" test "$(kzw_driver reg-read "$KZI_KEY" DisplayName | kzw_field sz)" = "Kipra Zunto"
  rm -rf "$(kzw_unixpath "$KZW_WHOME\\Yabancı Klasör")"
}

kzi_uninstall_no() {
  local snapshot
  snapshot=$(cd "$KZW_C" && find . -path ./windows -prune -o -print | sort | md5sum)
  kzw_start "$KZI_OUT" run "$KZI_EXE" --kaldir
  kzw_click_box no
  kzi_box "removal question" "$KZI_ASK_REMOVE" yes,no
  kzi_exit "exit status 0" 0
  kzi_no_box "no further question"
  kzw_check "nothing changed" "$(cd "$KZW_C" && find . -path ./windows -prune -o -print | sort | md5sum)" "$snapshot"
  kzw_ok "uninstall entry kept" test "$(kzw_driver reg-read "$KZI_KEY" DisplayName | kzw_field sz)" = "Kipra Zunto"
}

kzi_expect_removed() {
  kzw_ok "documents gone" test ! -e "$KZI_DIR_U/uygulama"
  kzw_ok "program file gone" test ! -e "$KZI_DIR_U/KipraZunto.exe"
  kzw_ok "desktop shortcut gone" test ! -e "$(kzw_unixpath "$KZI_DESKTOP")/Kipra Zunto.lnk"
  kzw_ok "Start-menu folder gone" test ! -e "$(kzw_unixpath "$KZI_MENU")"
  kzw_ok "uninstall entry gone" kzi_reg_missing
  kzw_ok "temporary copy left, a byte copy of the program" \
    cmp -s "$KZI_DL/KipraZunto_Kurulum.exe" "$(kzw_unixpath "$KZI_TEMP_COPY")"
}

# Removal from the Start-menu shortcut, keeping the child's progress.
kzi_uninstall_keep() {
  kzi_profile
  ( : | wine start "$KZI_MENU\\Kipra Zunto - Kaldır.lnk" >/dev/null 2>&1 & )
  kzw_click_box yes
  kzi_box "removal question" "$KZI_ASK_REMOVE" yes,no yes
  # Enter, as a stray key would: the progress question's default is "Hayır".
  kzw_answer_box Return
  kzi_box "progress question" "$KZI_ASK_ALL" yes,no no
  kzw_click_box ok
  kzi_box "removed" "$KZI_REMOVED" ok ok
  kzi_wait_removal_done
  kzi_expect_removed
  kzw_check "profile kept" "$(cat "$KZI_DIR_U/profil/Default/Local Storage" 2>/dev/null)" "yıldız=42"
  kzw_check "install folder holds only the profile" "$(ls "$KZI_DIR_U" 2>/dev/null)" "profil"
}

# Installing again over a kept profile: the child continues where they stopped.
kzi_reinstall() {
  rm -f "$KZW_BROWSER_LOG_UNIX"
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzi_box "install question" "$KZI_ASK_INSTALL" yes,no
  kzw_click_box ok
  kzi_box "installation done" "$KZI_DONE" ok
  kzi_exit "exit status 0" 0
  kzi_expect_browser
  kzw_check "profile still there" "$(cat "$KZI_DIR_U/profil/Default/Local Storage")" "yıldız=42"
  kzw_ok "entry written again" test "$(kzw_driver reg-read "$KZI_KEY" DisplayName | kzw_field sz)" = "Kipra Zunto"
}

# Removal of everything, started in the install folder itself (the shortcut's working folder):
# nothing of the folder remains, although the first process sat in it.
kzi_uninstall_all() {
  kzi_profile
  ( cd "$KZI_DIR_U" && : | wine "$KZI_EXE" --kaldir >/dev/null 2>&1 & )
  kzw_click_box yes
  kzi_box "removal question" "$KZI_ASK_REMOVE" yes,no
  kzw_click_box yes
  kzi_box "progress question" "$KZI_ASK_ALL" yes,no
  kzw_click_box ok
  kzi_box "removed" "$KZI_REMOVED" ok
  kzi_wait_removal_done
  kzi_expect_removed
  kzw_ok "install folder gone" test ! -e "$KZI_DIR_U"
}

kzw_case "kurulum: tarayıcı yoksa uyarı, çıkış 1, hiçbir şey yazılmaz" kzi_no_browser
kzw_case "kurulum: boş ya da göreli LOCALAPPDATA reddedilir" kzi_bad_local_appdata
kzw_case "kurulum: ilk kurulum, dosyalar, kısayollar, kaldırma kaydı, tarayıcı" kzi_first_install
kzw_case "kurulu kopya: soru sormadan oyunu açar" kzi_installed_copy
kzw_case "güncelleme: Hayır hiçbir şeyi değiştirmez" kzi_update_no
kzw_case "güncelleme: Evet belgeleri yeniler, profili korur" kzi_update_yes
kzw_case "kaldırma: yabancı klasör için ikinci aşama hiçbir şey silmez" kzi_finish_refused
kzw_case "kaldırma: ilk soruya Hayır" kzi_uninstall_no
kzw_case "kaldırma: Başlat menüsünden, ilerleme korunur" kzi_uninstall_keep
kzw_case "yeniden kurulum: ilerleme yerinde" kzi_reinstall
kzw_case "kaldırma: kurulum klasöründen başlatılır, her şey silinir" kzi_uninstall_all
