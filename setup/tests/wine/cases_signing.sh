# A signed release: `make setup` signs through tools/sign.sh when a certificate is given. A
# throw-away certificate is made here, the program signed and verified, and the signed program
# installed and removed under Wine.
# shellcheck shell=bash

# shellcheck source=install_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/install_lib.sh"

KZS_SIGN="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)/sign.sh"
KZS_DIR="$KZW_SCRATCH/imza"

# A self-signed code-signing certificate with its key in a .pfx, and the .pfx's password in a file.
kzs_certificate() {
  rm -rf "$KZS_DIR" && mkdir -p "$KZS_DIR"
  printf 'deneme parolası 1\n' >"$KZS_DIR/parola"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$KZW_MAKER Deneme/O=$KZW_MAKER" \
    -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
    -keyout "$KZS_DIR/key.pem" -out "$KZS_DIR/cert.pem" >/dev/null 2>&1 &&
    openssl pkcs12 -export -inkey "$KZS_DIR/key.pem" -in "$KZS_DIR/cert.pem" \
      -passout "file:$KZS_DIR/parola" -out "$KZS_DIR/imza.pfx" >/dev/null 2>&1
}

kzs_has() { command -v "$1" >/dev/null; }

kzs_signed_release() {
  kzw_ok "osslsigncode present" kzs_has osslsigncode
  kzw_ok "openssl present" kzs_has openssl
  kzw_ok "throw-away certificate made" kzs_certificate
  local exe="$KZS_DIR/KipraZunto_Kurulum.exe" out
  cp "$KZW_PROGRAM" "$exe"

  # Without a certificate: one line, the program untouched.
  out=$(KZ_SIGN_PFX='' bash "$KZS_SIGN" "$exe" 2>&1)
  kzw_check "unsigned: one line that says so" "$(wc -l <<<"$out") ${out#*imzasız}" \
    "1 : KZ_SIGN_PFX verilmedi (indiren Windows \"bilinmeyen yayımcı\" gösterir; imzalamak için README'ye bakın)"
  kzw_ok "unsigned: program untouched" cmp -s "$exe" "$KZW_PROGRAM"

  # A wrong password: a clear error, and the program is left whole and unsigned.
  printf 'yanlış\n' >"$KZS_DIR/yanlis"
  KZ_SIGN_PFX="$KZS_DIR/imza.pfx" KZ_SIGN_PASS_FILE="$KZS_DIR/yanlis" bash "$KZS_SIGN" "$exe" >"$KZS_DIR/log" 2>&1
  kzw_check "wrong password: fails" "$?" 1
  kzw_check "wrong password: says so" "$(sed -n '1s/: .*//p' "$KZS_DIR/log")" "imzalanamadı"
  kzw_ok "wrong password: program untouched" cmp -s "$exe" "$KZW_PROGRAM"
  # A timestamp server that does not answer fails the signing: the option reaches osslsigncode.
  KZ_SIGN_PFX="$KZS_DIR/imza.pfx" KZ_SIGN_PASS_FILE="$KZS_DIR/parola" KZ_SIGN_TIMESTAMP=http://127.0.0.1:9/ \
    bash "$KZS_SIGN" "$exe" >/dev/null 2>&1
  kzw_check "unreachable timestamp server: fails" "$?" 1
  kzw_ok "unreachable timestamp server: program untouched" cmp -s "$exe" "$KZW_PROGRAM"

  out=$(KZ_SIGN_PFX="$KZS_DIR/imza.pfx" KZ_SIGN_PASS_FILE="$KZS_DIR/parola" bash "$KZS_SIGN" "$exe" 2>&1)
  kzw_check "signed: one line naming the signer" "$(wc -l <<<"$out") $(grep -c "imzalandı (SHA-256): .*CN=$KZW_MAKER Deneme" <<<"$out")" "1 1"
  kzw_ok "the password is not in the output" test "$(grep -c 'deneme parolası' <<<"$out")" = 0
  out=$(osslsigncode verify -CAfile "$KZS_DIR/cert.pem" -in "$exe" 2>&1)
  kzw_check "osslsigncode verify accepts it" "$?" 0
  kzw_ok "signed with SHA-256" grep -q 'Message digest algorithm *: SHA256' <<<"$out"
  kzw_check "signature verification ok" "$(grep -c '^Signature verification: ok' <<<"$out")" 1

  # Installed under Wine: the signed file is what is copied, signature and all.
  cp "$exe" "$KZI_DL/KipraZunto_Kurulum.exe"
  kzi_install
  kzw_ok "installed program is the signed file" cmp -s "$exe" "$KZI_DIR_U/KipraZunto.exe"
  kzw_ok "installed program still verifies" osslsigncode verify -CAfile "$KZS_DIR/cert.pem" -in "$KZI_DIR_U/KipraZunto.exe" >/dev/null 2>&1
  rm -f "$KZW_BROWSER_LOG_UNIX"
  kzw_start "$KZI_OUT" run "$KZI_EXE"
  kzi_exit "signed installed program opens the game" 0
  kzi_expect_browser
  kzi_remove yes yes
  kzw_click_box ok 20000
  kzi_box "signed program removed" "$KZI_REMOVED" ok ok
  kzi_wait_removal_done
  kzw_ok "install folder gone" test ! -e "$KZI_DIR_U"
  cp "$KZW_PROGRAM" "$KZI_DL/KipraZunto_Kurulum.exe"
  rm -rf "$KZS_DIR"
}

kzw_case "imzalı sürüm: geçici sertifikayla imzalanır, doğrulanır, Wine'da kurulur ve kaldırılır" kzs_signed_release
