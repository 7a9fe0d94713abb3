# Sourced by the packaging scripts: Authenticode signatures with osslsigncode.
#   signing_prepare DIR: the certificate and key to sign with. LUMORA_SIGNING_CERT and
#     LUMORA_SIGNING_KEY name a real certificate and its key (PEM), and
#     LUMORA_SIGNING_PASSWORD_FILE, when the key has a password, the file that holds it (the
#     password is never on a command line or in a log). Without them a test certificate
#     the build makes for itself in DIR (made once, kept there) signs.
#   sign_file FILE: signs FILE in place (SHA-256), with the product's name.
#   verify_file FILE: checks FILE's signature against the certificate signed with.
SIGNING_CERT=
SIGNING_KEY=
SIGNING_PASSWORD_ARGS=()

signing_prepare() {
  local dir=$1
  if [ -n "${LUMORA_SIGNING_CERT:-}" ]; then
    SIGNING_CERT=$LUMORA_SIGNING_CERT
    SIGNING_KEY=${LUMORA_SIGNING_KEY:?LUMORA_SIGNING_CERT needs LUMORA_SIGNING_KEY}
    if [ -n "${LUMORA_SIGNING_PASSWORD_FILE:-}" ]; then
      SIGNING_PASSWORD_ARGS=(-readpass "$LUMORA_SIGNING_PASSWORD_FILE")
    fi
    return 0
  fi
  mkdir -p "$dir" || return 1
  SIGNING_CERT=$dir/test-signing.crt
  SIGNING_KEY=$dir/test-signing.key
  [ -s "$SIGNING_CERT" ] && [ -s "$SIGNING_KEY" ] && return 0
  openssl req -x509 -newkey rsa:3072 -sha256 -days 3650 -nodes -keyout "$SIGNING_KEY" \
    -out "$SIGNING_CERT" -subj "/O=Norvane/CN=Lumora test signing (not for release)" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    >/dev/null 2>&1 || { echo "package: openssl could not make the test certificate" >&2; return 1; }
  chmod 600 "$SIGNING_KEY"
}

sign_file() {
  local file=$1
  osslsigncode sign -certs "$SIGNING_CERT" -key "$SIGNING_KEY" "${SIGNING_PASSWORD_ARGS[@]}" \
    -h sha256 -n "Lumora" -in "$file" -out "$file.signed" >/dev/null 2>&1 ||
    { rm -f "$file.signed"; echo "package: osslsigncode could not sign $file" >&2; return 1; }
  mv -f "$file.signed" "$file"
}

verify_file() {
  osslsigncode verify -CAfile "$SIGNING_CERT" -in "$1" >/dev/null 2>&1
}
