#!/usr/bin/env bash
# Signs the Windows program (Authenticode, SHA-256) when a certificate is given, in place.
# Usage: sign.sh PROGRAM.exe
#   KZ_SIGN_PFX        the certificate with its private key (PKCS#12 .pfx/.p12); unset: unsigned
#   KZ_SIGN_PASS_FILE  a file holding the certificate's password (first line); unset: none.
#                      Never on the command line, where other users of the machine could read it.
#   KZ_SIGN_TIMESTAMP  an RFC 3161 timestamp server, so the signature outlives the certificate
# Without KZ_SIGN_PFX it prints one line and leaves the program as it is. A signing that was
# asked for and fails ends non-zero and leaves the program unsigned, never half-written.
set -euo pipefail
exe="${1:?usage: sign.sh PROGRAM.exe}"
maker_url=$(sed -n 's/^maker_url=//p' "$(dirname "$0")/../product.txt")

if [ -z "${KZ_SIGN_PFX:-}" ]; then
  echo "$exe imzasız: KZ_SIGN_PFX verilmedi (indiren Windows \"bilinmeyen yayımcı\" gösterir; imzalamak için README'ye bakın)"
  exit 0
fi
fail() { echo "imzalanamadı: $*" >&2; exit 1; }
[ -r "$KZ_SIGN_PFX" ] || fail "sertifika dosyası okunamıyor: $KZ_SIGN_PFX"
command -v osslsigncode >/dev/null || fail "osslsigncode yok (Debian paketi osslsigncode)"
args=(sign -pkcs12 "$KZ_SIGN_PFX" -h sha256 -n "Kipra Zunto" -i "$maker_url")
if [ -n "${KZ_SIGN_PASS_FILE:-}" ]; then
  [ -r "$KZ_SIGN_PASS_FILE" ] || fail "parola dosyası okunamıyor: $KZ_SIGN_PASS_FILE"
  args+=(-readpass "$KZ_SIGN_PASS_FILE")
fi
[ -z "${KZ_SIGN_TIMESTAMP:-}" ] || args+=(-ts "$KZ_SIGN_TIMESTAMP")

out="$exe.imzali.tmp"
rm -f "$out"
trap 'rm -f "$out"' EXIT
if ! log=$(osslsigncode "${args[@]}" -in "$exe" -out "$out" 2>&1); then
  fail "$(printf '%s\n' "$log" | grep -v '^Succeeded$' | tail -n 3 | tr '\n' ' ')"
fi
mv -f "$out" "$exe"
trap - EXIT
subject=$(osslsigncode verify -in "$exe" 2>/dev/null | sed -n 's/^[[:space:]]*Subject: //p' | head -n 1 || true)
echo "$exe imzalandı (SHA-256${KZ_SIGN_TIMESTAMP:+, zaman damgası $KZ_SIGN_TIMESTAMP}): ${subject:-?}"
