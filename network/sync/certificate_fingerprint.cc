// SPDX-License-Identifier: MIT
#include "network/sync/certificate_fingerprint.h"

#include <gio/gio.h>
#include <openssl/sha.h>

namespace tarvex {

// Hashes a certificate's DER bytes with SHA-256 and spells the digest as colon-separated
// hexadecimal; the GTlsCertificate overload extracts those bytes and delegates here.
std::string certificateFingerprint(const unsigned char* der, std::size_t size) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(der, size, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(SHA256_DIGEST_LENGTH * 3);
  for (std::size_t i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
    if (i > 0) text += ':';
    // High half first: byte 0x3F gives "3", then "F".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string certificateFingerprint(GTlsCertificate* certificate) {
  if (!certificate) return {};
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (!der) return {};
  std::string text = certificateFingerprint(der->data, der->len);
  // The property read returned a reference owned here, released only once the bytes have been
  // hashed.
  g_byte_array_unref(der);
  return text;
}

}  // namespace tarvex
