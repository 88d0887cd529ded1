// SPDX-License-Identifier: MIT
#include "network/update/manifest_signature.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>

#include "core/errors/argument_error.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/app_logger.h"
#include "network/update/archive_hash.h"

namespace tarvex {
namespace {

// Checks a detached Ed25519 signature over the manifest's bytes with OpenSSL. The constructor
// turns the key's hexadecimal text into raw bytes once and throws on malformed text, so verify can
// rely on a complete key. verify returns normally for a match and throws ManifestSignatureError
// otherwise, after logging the reason.
struct SignatureKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct SignatureContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Knows lower-case letters only, which is enough because cleanedSha256 has lowered the digits.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isKeySeparator(char c) { return c == ' ' || c == ':' || c == '\n' || c == '\t' || c == '\r'; }

}  // namespace

std::string manifestSignatureUrl(std::string_view manifestUrl) { return std::string(manifestUrl) + ".sig"; }

ManifestSignatureVerifier::ManifestSignatureVerifier(std::string_view publicKeyHex) {
  // cleanedSha256 drops foreign characters silently, so they are refused here first; otherwise a
  // mistyped key could pass with characters missing.
  for (const char c : publicKeyHex) {
    if (!isKeySeparator(c) && !std::isxdigit(static_cast<unsigned char>(c))) {
      throw ArgumentError("publicKeyHex", std::string(publicKeyHex), "not hexadecimal");
    }
  }
  const std::string digits = cleanedSha256(publicKeyHex);
  if (digits.size() != kPublicKeySize * 2) {
    throw ArgumentError("publicKeyHex", std::string(publicKeyHex), "an Ed25519 public key has 32 bytes");
  }
  for (std::size_t i = 0; i < kPublicKeySize; ++i) {
    // Two digits make one byte, the high half first: "9f" gives 9 * 16 + 15 = 159.
    publicKey_[i] = static_cast<std::uint8_t>(hexDigitValue(digits[2 * i]) * 16 + hexDigitValue(digits[2 * i + 1]));
  }
}

void ManifestSignatureVerifier::verify(std::string_view manifestBody, std::string_view signature) const {
  if (signature.empty()) {
    AppLogger::warning("Manifest refused: no signature", "update");
    throw ManifestSignatureError(std::string(currentL10n()->updateManifestUnsigned()));
  }
  bool valid = false;
  // Another length leaves valid false without calling OpenSSL.
  if (signature.size() == kSignatureSize) {
    std::unique_ptr<EVP_PKEY, SignatureKeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey_.data(), publicKey_.size()));
    std::unique_ptr<EVP_MD_CTX, SignatureContextFree> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest is named and the message goes in as one piece. A
    // failed allocation or key import stops the chain and counts as invalid.
    valid = key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
            EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                             signature.size(), reinterpret_cast<const unsigned char*>(manifestBody.data()),
                             manifestBody.size()) == 1;
  }
  if (!valid) {
    AppLogger::warning("Manifest refused: the signature does not match the release key", "update");
    throw ManifestSignatureError(std::string(currentL10n()->updateManifestSignatureInvalid()));
  }
}

}  // namespace tarvex
