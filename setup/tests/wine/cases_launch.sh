# Browser discovery and the game's launch under Wine, with a stand-in browser that records
# how it was started: by the driver's launch, and by the real program opening an installed game.
# shellcheck shell=bash

KZT_EDGE_X86='C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe'
KZT_EDGE_X64='C:\Program Files\Microsoft\Edge\Application\msedge.exe'
KZT_CHROME_X64='C:\Program Files\Google\Chrome\Application\chrome.exe'
# A per-user folder whose name holds a blank and Turkish letters.
KZT_LOCAL="$KZW_WHOME\\Sınıf 2 Öğretmen\\AppData\\Local"
KZT_LOCAL_URL="$KZW_WHOME_URL/S%C4%B1n%C4%B1f%202%20%C3%96%C4%9Fretmen/AppData/Local"
KZT_DIR="$KZT_LOCAL\\KipraZunto"

# The stand-in browser's record must show exactly the seven arguments for the install folder.
kzt_expect_seven() {
  local rec="$1" browser="$2"
  kzw_check "browser started" "$(kzw_field arg0 <<<"$rec")" "$browser"
  kzw_check "argument count" "$(kzw_field argc <<<"$rec")" 8
  kzw_check "--app" "$(kzw_field arg1 <<<"$rec")" "--app=file:///$KZT_LOCAL_URL/KipraZunto/uygulama/index.html"
  kzw_check "--user-data-dir" "$(kzw_field arg2 <<<"$rec")" "--user-data-dir=$KZT_DIR\\profil"
  kzw_check "switches" "$(kzw_field arg3 <<<"$rec") $(kzw_field arg4 <<<"$rec") $(kzw_field arg5 <<<"$rec") $(kzw_field arg6 <<<"$rec") $(kzw_field arg7 <<<"$rec")" \
    "--no-first-run --no-default-browser-check --start-maximized --autoplay-policy=no-user-gesture-required --disable-features=Translate"
}

kzt_page() { mkdir -p "$(kzw_unixpath "$KZT_DIR")/uygulama" && echo '<!doctype html>' >"$(kzw_unixpath "$KZT_DIR")/uygulama/index.html"; }
kzt_no_page() { rm -rf "$(kzw_unixpath "$KZT_DIR")"; }
# The program placed where an installation puts it, so it runs as the installed copy.
kzt_installed_program() {
  mkdir -p "$(kzw_unixpath "$KZT_DIR")"
  cp "$KZW_PROGRAM" "$(kzw_unixpath "$KZT_DIR")/KipraZunto.exe"
}

kzt_nowhere() {
  kzw_browser_clear
  kzt_no_page
  kzw_check "nothing found" "$(kzw_driver --env "LOCALAPPDATA=$KZT_LOCAL" find)" "browser="
  # The browser is looked for first, so a missing page is not what is reported.
  kzw_check "launch reports the browser" "$(kzw_driver --env "LOCALAPPDATA=$KZT_LOCAL" launch "$KZT_DIR")" \
    "error=Microsoft Edge bulunamadı"
  kzw_check "nothing started" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
}

kzt_chrome_only() {
  kzw_browser_clear
  kzw_browser_put "$KZT_CHROME_X64"
  kzt_no_page
  kzw_check "missing page" "$(kzw_driver --env "LOCALAPPDATA=$KZT_LOCAL" launch "$KZT_DIR")" \
    "error=oyun dosyaları bulunamadı; kurulumu tekrar çalıştırın"
  kzw_check "nothing started without the page" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
  kzt_page
  kzw_check "launch" "$(kzw_driver --env "LOCALAPPDATA=$KZT_LOCAL" launch "$KZT_DIR")" result=ok
  kzt_expect_seven "$(kzw_browser_record)" "$KZT_CHROME_X64"
}

kzt_edge_order() {
  kzw_browser_clear
  kzt_page
  kzw_browser_put "$KZT_CHROME_X64"
  kzw_browser_put "$KZT_EDGE_X64"
  kzw_browser_put "$KZT_EDGE_X86"
  kzw_check "Edge under Program Files (x86) first" "$(kzw_driver find)" "browser=$KZT_EDGE_X86"

  # A folder named msedge.exe does not qualify; per-user Edge still beats Chrome.
  kzw_browser_clear
  mkdir -p "$(kzw_unixpath "$KZT_EDGE_X86")"
  kzw_browser_put "$KZT_CHROME_X64"
  kzw_browser_put "$KZT_LOCAL\\Microsoft\\Edge\\Application\\msedge.exe"
  kzw_check "per-user Edge before Chrome" "$(kzw_driver --env "LOCALAPPDATA=$KZT_LOCAL" find)" \
    "browser=$KZT_LOCAL\\Microsoft\\Edge\\Application\\msedge.exe"
  kzw_check "launch" "$(kzw_driver --env "LOCALAPPDATA=$KZT_LOCAL" launch "$KZT_DIR")" result=ok
  kzt_expect_seven "$(kzw_browser_record)" "$KZT_LOCAL\\Microsoft\\Edge\\Application\\msedge.exe"
}

# The real program, run as the installed copy, opens the game and does not wait.
kzt_program_launch() {
  kzw_browser_clear
  kzt_page
  kzt_installed_program
  kzw_browser_put "$KZT_EDGE_X86"
  local out="$KZW_SCRATCH/run.out" rec
  KZ_MARKER="miras-işaret" KZ_BROWSER_LINGER_MS=8000 \
    kzw_start "$out" --env "LOCALAPPDATA=$KZT_LOCAL" run "$KZT_DIR\\KipraZunto.exe"
  kzw_ok "program ended" kzw_wait_exit "$out"
  rec=$(kzw_browser_record)
  # The stand-in lingers 8 s after writing its record; the program was already gone.
  kzw_check "did not wait for the browser" "$(grep -c '^ended=' <<<"$rec")" 0
  kzw_check "program ends with 0" "$(kzw_field exit <"$out")" 0
  kzt_expect_seven "$rec" "$KZT_EDGE_X86"
  kzw_ok "profile argument quoted whole" \
    grep -qF "\"--user-data-dir=$KZT_DIR\\profil\"" <<<"$(kzw_field cmdline <<<"$rec")"
  kzw_check "standard streams on the null device" \
    "$(kzw_field stdin <<<"$rec") $(kzw_field stdout <<<"$rec") $(kzw_field stderr <<<"$rec")" "char char char"
  kzw_check "environment inherited" "$(kzw_field marker <<<"$rec")" "miras-işaret"
  # The browser outlives the program and then ends by itself.
  wait "$KZW_PID"
  kzw_ok "browser ran on after the program" kzw_wait_line "$KZW_BROWSER_LOG_UNIX" '^ended=1' 30
}

# The installed copy whose game files are gone tells why the game cannot be opened.
kzt_program_no_page() {
  kzw_browser_clear
  kzw_browser_put "$KZT_EDGE_X86"
  kzt_no_page
  kzt_installed_program
  local out="$KZW_SCRATCH/run.out"
  kzw_start "$out" --env "LOCALAPPDATA=$KZT_LOCAL" run "$KZT_DIR\\KipraZunto.exe"
  kzw_answer_box Return
  wait "$KZW_PID"
  kzw_check "error box" "$(kzw_field text <<<"$KZW_BOX")" \
    'Oyun açılamadı:\n\noyun dosyaları bulunamadı; kurulumu tekrar çalıştırın'
  kzw_check "error box has OK only" "$(kzw_field buttons <<<"$KZW_BOX")" ok
  kzw_check "exit status 0" "$(kzw_field exit <"$out")" 0
  kzw_check "no browser started" "$(cat "$KZW_BROWSER_LOG_UNIX" 2>/dev/null)" ""
}

# Every Wine program of the run starts without address randomization (see kzw_fixed_layout):
# with it, about one start in a few hundred dies before its first line.
kzt_fixed_layout() {
  local p
  p=$(kzw_prefix_pids 'kz_wine_driver\.exe keep-desktop' | head -n 1)
  kzw_ok "a program of the run: no address randomization" kzw_layout_fixed "${p:-none}"
}

# The run's prefix is a copy of one kept in the build folder (see kzw_prefix_copy): none of its
# user folders may lead out of it, into this run's home or into the gone home of the run that
# made it.
kzt_prefix_own() {
  kzw_check "no links among the user folders" "$(find "$KZW_C/users" -type l | head -n 3)" ""
  kzw_check "no link out to a run's home" "$(find "$WINEPREFIX" -type l -lname '/tmp/*' | head -n 3)" ""
  kzw_ok "the desktop is a folder of the prefix" test -d "$KZW_USER_DIR/Desktop" -a ! -L "$KZW_USER_DIR/Desktop"
}

kzw_case "Wine programları adres rastgeleliği olmadan başlar" kzt_fixed_layout
kzw_case "Wine öneki kendi içinde: kullanıcı klasörleri dışarı bağlanmaz" kzt_prefix_own
kzw_case "tarayıcı yok: Microsoft Edge bulunamadı" kzt_nowhere
kzw_case "yalnız Chrome: sayfa yoksa hata, varsa yedi bağımsız değişken" kzt_chrome_only
kzw_case "Edge sırası; msedge.exe adlı klasör sayılmaz" kzt_edge_order
kzw_case "program kurulu oyunu açar, tarayıcıyı beklemez" kzt_program_launch
kzw_case "program: oyun dosyaları yoksa hata kutusu" kzt_program_no_page
