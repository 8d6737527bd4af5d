# The Windows bindings against the real Windows API under Wine: command-line quoting,
# known folders, shell links, registry values and message boxes.
# shellcheck shell=bash

kzt_quoting() {
  local out
  out=$(kzw_driver quote-roundtrip)
  kzw_check "every argument parses back unchanged" "$(kzw_field mismatches <<<"$out")" 0
  kzw_check "cases were run" "$(($(kzw_field cases <<<"$out") > 500))" 1
}

kzt_known_folders() {
  kzw_check "desktop" "$(kzw_driver known desktop | kzw_field path)" "$KZW_WDESKTOP"
  kzw_check "programs" "$(kzw_driver known programs | kzw_field path)" \
    "$KZW_WPROGRAMS"
  kzw_check "unknown folder gives empty" "$(kzw_driver known none)" "path="
}

kzt_shortcut() {
  local dir="$KZW_WLOCAL\\KipraZunto" lnk="$KZW_WDESKTOP\\Kipra Zunto - Kaldır.lnk"
  mkdir -p "$(kzw_unixpath "$dir")"
  cp "$KZW_PROGRAM" "$(kzw_unixpath "$dir")/KipraZunto.exe"
  kzw_check "first write" "$(kzw_driver shortcut "$lnk" "$dir\\KipraZunto.exe" --kaldir "$dir")" result=ok
  local rec
  rec=$(kzw_driver readlnk "$lnk")
  kzw_check "target" "$(kzw_field target <<<"$rec")" "$dir\\KipraZunto.exe"
  kzw_check "arguments" "$(kzw_field args <<<"$rec")" "--kaldir"
  kzw_check "working folder" "$(kzw_field workdir <<<"$rec")" "$dir"
  kzw_check "icon" "$(kzw_field icon <<<"$rec")" "$dir\\KipraZunto.exe,0"
  kzw_check "description" "$(kzw_field description <<<"$rec")" "Kipra Zunto - $KZW_MAKER"

  # Overwritten in place: no arguments now, a working folder with Turkish letters.
  local dir2="$KZW_WHOME\\Öğrenci Şule"
  mkdir -p "$(kzw_unixpath "$dir2")"
  kzw_check "overwrite" "$(kzw_driver shortcut "$lnk" "$dir\\KipraZunto.exe" "" "$dir2")" result=ok
  rec=$(kzw_driver readlnk "$lnk")
  kzw_check "overwritten arguments empty" "$(grep -c '^args=$' <<<"$rec")" 1
  kzw_check "overwritten working folder" "$(kzw_field workdir <<<"$rec")" "$dir2"
  kzw_check "one link file" "$(find "$KZW_USER_DIR/Desktop" -name '*.lnk' | wc -l)" 1

  kzw_check "missing folder fails" \
    "$(kzw_driver shortcut 'C:\yok\klasör\x.lnk' "$dir\\KipraZunto.exe" "" "$dir")" \
    "error=kısayol dosyası yazılamadı"
}

kzt_registry() {
  local key='Software\Microsoft\Windows\CurrentVersion\Uninstall\KipraZuntoTest' rec
  kzw_check "create and write text" "$(kzw_driver reg-str "$key" DisplayName 'Kıpra Zünto: ğüşiöç İĞÜŞÖÇ')" result=ok
  rec=$(kzw_driver reg-read "$key" DisplayName)
  kzw_check "REG_SZ type" "$(kzw_field type <<<"$rec")" 1
  kzw_check "REG_SZ text" "$(kzw_field sz <<<"$rec")" 'Kıpra Zünto: ğüşiöç İĞÜŞÖÇ'
  kzw_check "REG_SZ stored with its terminator" "$(kzw_field terminated <<<"$rec")" yes
  kzw_check "REG_SZ size counts terminator" "$(kzw_field size <<<"$rec")" $((2 * (26 + 1)))

  kzw_check "the same from a driver of its own" "$(kzw_driver_alone reg-read "$key" DisplayName)" "$rec"

  # Each value by its own process: the key is opened again and keeps what it had.
  kzw_driver_alone reg-str "$key" DisplayVersion 1.1.0 >/dev/null
  kzw_driver_alone reg-str "$key" Bos "" >/dev/null
  kzw_driver_alone reg-dword "$key" EstimatedSize 3681 >/dev/null
  kzw_driver_alone reg-dword "$key" Max 4294967295 >/dev/null
  kzw_check "1.1.0 is 12 bytes" "$(kzw_driver reg-read "$key" DisplayVersion | kzw_field size)" 12
  kzw_check "empty text is 2 bytes" "$(kzw_driver reg-read "$key" Bos | kzw_field size)" 2
  rec=$(kzw_driver reg-read "$key" EstimatedSize)
  kzw_check "REG_DWORD type" "$(kzw_field type <<<"$rec")" 4
  kzw_check "REG_DWORD value" "$(kzw_field dword <<<"$rec")" 3681
  kzw_check "REG_DWORD top value" "$(kzw_driver reg-read "$key" Max | kzw_field dword)" 4294967295
  kzw_check "existing key kept earlier value" "$(kzw_driver reg-read "$key" DisplayName | kzw_field sz)" \
    'Kıpra Zünto: ğüşiöç İĞÜŞÖÇ'

  local exported="$KZW_SCRATCH/key.reg"
  kzw_reg_export "HKCU\\$key" "$exported"
  kzw_ok "export holds the Turkish text" grep -qF '"DisplayName"="Kıpra Zünto: ğüşiöç İĞÜŞÖÇ"' "$exported"
  kzw_ok "export holds the dword" grep -qF '"EstimatedSize"=dword:00000e61' "$exported"

  local long
  long=$(printf 'x%.0s' $(seq 300))
  kzw_check "key that cannot be created" "$(kzw_driver reg-str "Software\\$long" a b)" \
    "error=kayıt anahtarı oluşturulamadı"
}

kzt_message_box() {
  local text='Kipra Zunto bilgisayarınıza kurulsun mu?\n\nMasaüstüne bir simge eklenecek.'
  local out="$KZW_SCRATCH/msg.out"

  kzw_start "$out" msg "$text" 36
  kzw_answer_box y
  wait "$KZW_PID"
  kzw_check "question caption" "$(kzw_field caption <<<"$KZW_BOX")" "Kipra Zunto"
  kzw_check "question text" "$(kzw_field text <<<"$KZW_BOX")" "$text"
  kzw_check "question buttons" "$(kzw_field buttons <<<"$KZW_BOX")" "yes,no"
  kzw_check "Yes by key" "$(kzw_field result <"$out")" 6

  kzw_start "$out" msg "$text" 36
  kzw_answer_box n
  wait "$KZW_PID"
  kzw_check "No by key" "$(kzw_field result <"$out")" 7

  kzw_start "$out" msg 'Kurulum tamamlanamadı:\n\nmasaüstü klasörü bulunamadı' 16
  kzw_click_box ok
  wait "$KZW_PID"
  kzw_check "error text" "$(kzw_field text <<<"$KZW_BOX")" 'Kurulum tamamlanamadı:\n\nmasaüstü klasörü bulunamadı'
  kzw_check "error has one button" "$(kzw_field buttons <<<"$KZW_BOX")" "ok"
  kzw_check "OK answer" "$(kzw_field result <"$out")" 1
}

# The quick commands go to a driver that stays running, which turns the others away (see
# kzw_driver). Its answers are the
# ones a driver of its own gives; a caller that gave up on an answer does not leave it for the
# next; and when it is gone, each command starts a driver of its own again.
kzt_served_driver() {
  local key='Software\KipraZuntoTest\Sürücü Şule' served
  kzw_ok "a driver stays running" kill -0 "${KZW_SERVE_PID:-0}"
  kzw_check "a write" "$(kzw_driver reg-str "$key" Ad 'Öğretmen Çağrı')" result=ok
  served=$(kzw_driver reg-read "$key" Ad)
  kzw_check "its answer" "$(kzw_field sz <<<"$served")" 'Öğretmen Çağrı'
  kzw_check "the same from a driver of its own" "$(kzw_driver_alone reg-read "$key" Ad)" "$served"
  kzw_check "no box within a moment" "$(kzw_driver box - 100)" error=nobox
  kzw_check "a command it turns away runs on its own" \
    "$(kzw_driver --env KZ_YOK=1 reg-read "$key" Ad | kzw_field sz)" 'Öğretmen Çağrı'
  # An answered box is hidden at once and taken down a moment later: the next look does not
  # find it.
  kzw_start "$KZW_SCRATCH/msg.out" msg 'Kipra Zunto bilgisayarınıza kurulsun mu?' 36
  kzw_click_box yes
  kzw_check "an answered box is not found again" "$(kzw_driver box - 100)" error=nobox
  wait "$KZW_PID"
  kzw_check "the press reached the program" "$(kzw_field result <"$KZW_SCRATCH/msg.out")" 6
  # A reader that stops at the first line: the rest of that answer is not the next one's.
  kzw_driver reg-read "$key" Ad | head -n 1 >/dev/null
  kzw_check "the answer after a reader that stopped early" "$(kzw_driver reg-read "$key" Ad)" "$served"
  kzw_ok "still running, not set aside" test ! -e "$KZW_SCRATCH/serve.off"
  kill "$KZW_SERVE_PID"
  wait "$KZW_SERVE_PID" 2>/dev/null
  kzw_check "once it is gone, the same answer" "$(kzw_driver reg-read "$key" Ad)" "$served"
  kzw_serve_start
  kzw_check "a new one answers" "$(kzw_driver reg-read "$key" Ad | kzw_field sz)" 'Öğretmen Çağrı'
  wine reg delete "HKCU\\Software\\KipraZuntoTest" /f >/dev/null 2>&1
}

kzw_case "komut satırı CommandLineToArgvW ile geri ayrışır" kzt_quoting
kzw_case "bilinen klasörler" kzt_known_folders
kzw_case "kısayol yazılır, üzerine yazılır, IShellLinkW ile okunur" kzt_shortcut
kzw_case "kayıt değerleri" kzt_registry
kzw_case "ileti kutusu: metin, başlık, düğmeler, yanıt" kzt_message_box
kzw_case "kalıcı sürücü: aynı yanıtlar, yarıda bırakılan yanıt karışmaz, giderse yerine yenisi" kzt_served_driver
