// SPDX-License-Identifier: MIT
#pragma once

// The manifest's authenticity. Every published manifest comes with a detached
// Ed25519 signature of its exact bytes, served at the manifest's address plus
// ".sig" (the 64 raw signature bytes, as `openssl pkeyutl -sign -rawin`
// writes them). The program holds the release key's public half, a deployment
// setting (update_deployment.h), and trusts a manifest only when the signature
// checks out with it: the manifest names the archive and its hash, so a
// forged manifest could otherwise make the updater install anything.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvex {

/// Where the detached signature of the manifest at `manifestUrl` is served.
std::string manifestSignatureUrl(std::string_view manifestUrl);

/// The manifest is unsigned or its signature does not match; its text is the
/// user's message (in the current language), and nothing may be downloaded.
class ManifestSignatureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ManifestSignatureVerifier {
 public:
  static constexpr std::size_t kPublicKeySize = 32;
  static constexpr std::size_t kSignatureSize = 64;

  /// `publicKeyHex`: the 32 bytes of the Ed25519 public key as 64 hexadecimal
  /// digits (spaces and colons between them allowed).
  /// @throw ArgumentError for any other text.
  explicit ManifestSignatureVerifier(std::string_view publicKeyHex);

  /// Returns when `signature` is a valid signature of `manifestBody` by the
  /// release key. @throw ManifestSignatureError otherwise: "unsigned" for an
  /// empty signature, "not valid" for any other.
  void verify(std::string_view manifestBody, std::string_view signature) const;

 private:
  std::array<std::uint8_t, kPublicKeySize> publicKey_{};
};

}  // namespace tarvex
