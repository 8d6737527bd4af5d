# Installation, update, launch of the installed copy and removal, end to end: the real
# setup program run as a user would, every message box read and answered from outside.
# shellcheck shell=bash

KZI_LOCAL="$KZW_WLOCAL"
KZI_DIR="$KZI_LOCAL\\KipraZunto"
KZI_EXE="$KZI_DIR\\KipraZunto.exe"
KZI_DESKTOP="$KZW_WDESKTOP"
KZI_MENU="$KZW_WPROGRAMS\\Kipra Zunto"
KZI_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\KipraZunto'
KZI_EDGE='C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe'
KZI_TEMP_COPY="$KZW_WTEMP\\KipraZunto-Kaldirici.exe"

KZI_ASK_INSTALL='Kipra Zunto bilgisayarınıza kurulsun mu?\n\nMasaüstüne bir simge eklenecek.\n\nYapımcı: Tarvento  •  www.tarvento.com'
KZI_ASK_UPDATE='Kipra Zunto bu bilgisayarda zaten kurulu.\n\nYeni sürümle güncellensin mi?\n(Çocuğun yıldızları ve ilerlemesi korunur.)'
KZI_NO_BROWSER="Oyunun açılabilmesi için Microsoft Edge gerekiyor, ancak bu bilgisayarda bulunamadı.\\n\\nEdge'i kurup tekrar deneyin."
KZI_DONE='Kurulum tamamlandı!\n\nOyunu her zaman masaüstündeki "Kipra Zunto" simgesiyle açabilirsiniz.\n\nŞimdi oyun açılıyor.'
KZI_NO_DIR="Kipra Zunto'nun klasörü belirlenemedi:\\n\\nLOCALAPPDATA ortam değişkeni boş ya da tam bir klasör yolu değil. Bilgisayarı yeniden başlatıp tekrar deneyin."
KZI_ASK_REMOVE='Kipra Zunto bilgisayardan kaldırılsın mı?\n\n(Oyun açıksa önce kapatın.)'
KZI_ASK_ALL='Çocuğun yıldızları, ilerlemesi ve ses kayıtları da silinsin mi?\n\n"Hayır" derseniz tekrar kurduğunuzda kaldığı yerden devam eder.'
KZI_REMOVED='Kipra Zunto kaldırıldı.'

# The setup file as a user downloads it: a folder with a blank and Turkish letters.
KZI_DL="$KZW_SCRATCH/İndirilenler klasörü"
mkdir -p "$KZI_DL"
cp "$KZW_PROGRAM" "$KZI_DL/KipraZunto_Kurulum.exe"
KZI_SETUP=$(kzw_winpath "$KZI_DL/KipraZunto_Kurulum.exe")
KZI_DIR_U=$(kzw_unixpath "$KZI_DIR")
KZI_OUT="$KZW_SCRATCH/install.out"

# Nothing of an installation anywhere (earlier cases wrote into the same places).
kzi_clean() {
  rm -rf "$KZI_DIR_U" "$(kzw_unixpath "$KZI_MENU")"
  rm -f "$(kzw_unixpath "$KZI_DESKTOP")"/*.lnk
  wine reg delete "HKCU\\$KZI_KEY" /f >/dev/null 2>&1
  rm -f "$KZW_BROWSER_LOG_UNIX"
}

# Checks the box last read: its text and its buttons.
kzi_box() {
  kzw_check "$1: text" "$(kzw_field text <<<"$KZW_BOX")" "$2"
  kzw_check "$1: buttons" "$(kzw_field buttons <<<"$KZW_BOX")" "$3"
  kzw_check "$1: caption" "$(kzw_field caption <<<"$KZW_BOX")" "Kipra Zunto"
}

# No box of ours shows up within a moment; one that does is answered No (or OK) so the
# program can end.
kzi_no_box() {
  local box
  box=$(kzw_driver box no 1500)
  grep -q '^buttons=ok' <<<"$box" && kzw_driver box ok 500 >/dev/null
  kzw_check "$1" "$box" "error=nobox"
}

kzi_exit() {
  kzw_wait_exit "$KZI_OUT"
  kzw_check "$1" "$(kzw_field exit <"$KZI_OUT")" "$2"
}

# Waits until no process of a removal runs any more (the second phase ends after its message).
kzi_wait_removal_done() {
  local i p running
  for i in $(seq 1 100); do
    running=""
    for p in $(pgrep -f 'KipraZunto-Kaldirici\.exe|KipraZunto\.exe'); do
      # Only this run's prefix: other Wine sessions on the machine are not ours to wait for.
      tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && running=1
    done
    [ -z "$running" ] && return 0
    sleep 0.1
  done
  kzw_check "removal processes ended" running ended
}

kzi_reg_missing() { [ "$(kzw_driver reg-read "$KZI_KEY" DisplayName)" = "error=open" ]; }

# Every member of the payload is on disk with its exact content, and nothing else is missing.
kzi_docs_match_payload() {
  python3 - "$KZW_BUILD/payload.zip" "$KZI_DIR_U" <<'EOF'
import os, sys, zipfile
zf = zipfile.ZipFile(sys.argv[1])
bad = 0
for info in zf.infolist():
    path = os.path.join(sys.argv[2], info.filename)
    if info.filename.endswith('/'):
        bad += not os.path.isdir(path)
    else:
        bad += not os.path.isfile(path) or open(path, 'rb').read() != zf.read(info)
sys.exit(1 if bad or len(zf.infolist()) < 10 else 0)
EOF
}

kzi_expect_browser() {
  local rec
  rec=$(kzw_browser_record)
  kzw_check "browser: program" "$(kzw_field arg0 <<<"$rec")" "$KZI_EDGE"
  kzw_check "browser: argument count" "$(kzw_field argc <<<"$rec")" 8
  kzw_check "browser: page" "$(kzw_field arg1 <<<"$rec")" \
    "--app=file:///$KZW_WHOME_URL/AppData/Local/KipraZunto/uygulama/index.html"
  kzw_check "browser: profile" "$(kzw_field arg2 <<<"$rec")" "--user-data-dir=$KZI_DIR\\profil"
  kzw_check "browser: switches" "$(for i in 3 4 5 6 7; do kzw_field arg$i <<<"$rec"; done | tr '\n' ' ')" \
    "--no-first-run --no-default-browser-check --start-maximized --autoplay-policy=no-user-gesture-required --disable-features=Translate "
}

kzi_expect_link() {
  local rec
  rec=$(kzw_driver readlnk "$1")
  kzw_check "$1: target" "$(kzw_field target <<<"$rec")" "$KZI_EXE"
  kzw_check "$1: arguments" "$(grep '^args=' <<<"$rec")" "args=$2"
  kzw_check "$1: working folder" "$(kzw_field workdir <<<"$rec")" "$KZI_DIR"
  kzw_check "$1: icon" "$(kzw_field icon <<<"$rec")" "$KZI_EXE,0"
}

kzi_reg() { kzw_driver reg-read "$KZI_KEY" "$1" | grep -E '^(type|sz|dword)='; }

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
DisplayVersion|type=1 sz=1.1.0 
Publisher|type=1 sz=Tarvento 
URLInfoAbout|type=1 sz=https://www.tarvento.com 
HelpLink|type=1 sz=https://www.tarvento.com 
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

kzi_profile() {
  mkdir -p "$KZI_DIR_U/profil/Default"
  printf 'yıldız=42' >"$KZI_DIR_U/profil/Default/Local Storage"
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
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzi_box "update question" "$KZI_ASK_UPDATE" yes,no
  kzw_click_box ok
  kzi_box "installation done" "$KZI_DONE" ok
  kzi_exit "exit status 0" 0
  kzi_expect_browser
  kzw_ok "documents rewritten" kzi_docs_match_payload
  kzw_ok "program file rewritten" cmp -s "$KZI_DL/KipraZunto_Kurulum.exe" "$KZI_DIR_U/KipraZunto.exe"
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
  kzi_box "removal question" "$KZI_ASK_REMOVE" yes,no
  kzw_click_box no
  kzi_box "progress question" "$KZI_ASK_ALL" yes,no
  kzw_click_box ok
  kzi_box "removed" "$KZI_REMOVED" ok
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
