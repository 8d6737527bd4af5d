# What the installation and removal cases share: the user's paths, the texts of the boxes and
# the checks of an installation. Sourced by those case files.
# shellcheck shell=bash

KZI_LOCAL="$KZW_WLOCAL"
KZI_DIR="$KZI_LOCAL\\KipraZunto"
KZI_EXE="$KZI_DIR\\KipraZunto.exe"
KZI_DESKTOP="$KZW_WDESKTOP"
KZI_MENU="$KZW_WPROGRAMS\\Kipra Zunto"
KZI_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\KipraZunto'
KZI_EDGE='C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe'
KZI_TEMP_COPY="$KZW_WTEMP\\KipraZunto-Kaldirici.exe"

KZI_ASK_INSTALL='Kipra Zunto bilgisayarınıza kurulsun mu?\n\nMasaüstüne bir simge eklenecek.\n\nYapımcı: '"$KZW_MAKER  •  $KZW_MAKER_DOMAIN"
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

# Checks the box last read: its text and its buttons, and when given, the button that Enter
# presses.
kzi_box() {
  kzw_check "$1: text" "$(kzw_field text <<<"$KZW_BOX")" "$2"
  kzw_check "$1: buttons" "$(kzw_field buttons <<<"$KZW_BOX")" "$3"
  kzw_check "$1: caption" "$(kzw_field caption <<<"$KZW_BOX")" "Kipra Zunto"
  [ -z "${4:-}" ] || kzw_check "$1: default button" "$(kzw_field default <<<"$KZW_BOX")" "$4"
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
  local i
  for i in $(seq 1 100); do
    [ -z "$(kzw_prefix_pids 'KipraZunto-Kaldirici\.exe|KipraZunto\.exe')" ] && return 0
    sleep 0.1
  done
  kzw_check "removal processes ended" running ended
}

# A browser profile with the child's progress in it.
kzi_profile() {
  mkdir -p "$KZI_DIR_U/profil/Default"
  printf 'yıldız=42' >"$KZI_DIR_U/profil/Default/Local Storage"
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

# Runs the setup over the installed game and answers Yes to its update question and OK to the
# done box; the documents and the program file are then the setup's own.
kzi_update_accepted() {
  kzw_start "$KZI_OUT" run "$KZI_SETUP"
  kzw_click_box yes
  kzi_box "update question" "$KZI_ASK_UPDATE" yes,no
  kzw_click_box ok
  kzi_box "installation done" "$KZI_DONE" ok
  kzi_exit "exit status 0" 0
  kzw_ok "documents rewritten" kzi_docs_match_payload
  kzw_ok "program file rewritten" cmp -s "$KZI_DL/KipraZunto_Kurulum.exe" "$KZI_DIR_U/KipraZunto.exe"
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

# A fresh installation from the setup file, every box answered: install question Yes, done OK.
# Extra arguments go before the driver's run command (--env NAME=VALUE).
kzi_install() {
  kzi_clean
  kzw_browser_put "$KZI_EDGE"
  kzw_start "$KZI_OUT" "$@" run "$KZI_SETUP"
  kzw_click_box yes
  kzw_click_box ok
  kzi_box "installed" "$KZI_DONE" ok
  kzi_exit "installed: exit status 0" 0
  # The game opens after the program has ended; its record must not land in the next check.
  kzw_browser_record >/dev/null
  rm -f "$KZW_BROWSER_LOG_UNIX"
}

# Starts removal of the installed program (extra arguments go before the driver's run
# command) and answers both questions: kzi_remove ANSWER1 ANSWER2 [--env ...].
kzi_remove() {
  local a1="$1" a2="$2" exe="${KZI_REMOVE_EXE:-$KZI_EXE}"
  shift 2
  kzw_start "$KZI_OUT" "$@" run "$exe" --kaldir
  kzw_click_box "$a1"
  kzi_box "removal question" "$KZI_ASK_REMOVE" yes,no yes
  kzw_click_box "$a2"
  kzi_box "progress question" "$KZI_ASK_ALL" yes,no no
}
