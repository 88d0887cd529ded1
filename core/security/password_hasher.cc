// SPDX-License-Identifier: MIT
#include "core/security/password_hasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tarvex {
namespace {

// Builds and checks salted password texts whose fields are joined by colons. Hashing draws a salt,
// derives a key and joins both with the iteration count; verifying picks the form by its prefix,
// recomputes the last field from the stored salt and compares the hex. The compute functions
// report failure as an empty string, which hash() turns into an exception and the comparison
// treats as a mismatch.
constexpr std::string_view kPbkdf2Prefix = "pbkdf2:";
constexpr std::string_view kSha256Prefix = "sha256:";
constexpr std::size_t kSaltBytes = 32;
constexpr std::size_t kKeyBytes = 32;

// Writes two digits for each byte, high half first and zeros kept: 0x0A gives "0a". The fixed
// width matters because sameText() compares lengths first.
std::string lowerHex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

// Keeps empty fields, so n colons give n + 1 parts: "a::b" gives "a", "" and "b". The parts are
// views into `text`, which must outlive them.
std::vector<std::string_view> splitOnColons(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
}

// A whole number from 1 to kMaxIterations written in decimal digits, else 0.
int iterationCount(std::string_view text) {
  if (text.empty()) return 0;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // Tested after each digit, so value reaches at most 10000009 and cannot overflow, however long
    // the text is.
    if (value > PasswordHasher::kMaxIterations) return 0;
  }
  return static_cast<int>(value);
}

// Equal lengths, then every byte compared without stopping early.
bool sameText(std::string_view computed, std::string_view stored) {
  // An empty computed text means the computation failed; without this test it would match a stored
  // text whose last field is empty.
  if (computed.empty() || computed.size() != stored.size()) return false;
  return CRYPTO_memcmp(computed.data(), stored.data(), computed.size()) == 0;
}

// OpenSSL wants a pointer even for zero bytes.
const char* bytesOf(std::string_view text) { return text.empty() ? "" : text.data(); }

}  // namespace

std::string PasswordHasher::hash(std::string_view password) {
  const std::string salt = generateSalt();
  std::string key = computePbkdf2(salt, password, kIterations);
  // Only an allocation failure inside OpenSSL leaves the key empty.
  if (key.empty()) throw std::bad_alloc();
  std::string stored;
  // 7 for the prefix, 6 for "100000", 64 each for salt and key, and 2 colons make 143.
  stored.reserve(143);
  stored += kPbkdf2Prefix;
  stored += std::to_string(kIterations);
  stored += ':';
  stored += salt;
  stored += ':';
  stored += key;
  return stored;
}

bool PasswordHasher::verify(std::string_view password, std::string_view stored) noexcept {
  // The function is noexcept while splitting and hashing allocate, so an exception has to end here
  // as a failed check instead of terminating the program.
  try {
    if (stored.starts_with(kPbkdf2Prefix)) {
      const auto parts = splitOnColons(stored);
      if (parts.size() != 4) return false;
      // The count comes from the stored text, not from kIterations, so texts written with another
      // count still verify.
      const int iterations = iterationCount(parts[1]);
      if (iterations <= 0) return false;
      return sameText(computePbkdf2(parts[2], password, iterations), parts[3]);
    }
    if (stored.starts_with(kSha256Prefix)) {
      const auto parts = splitOnColons(stored);
      if (parts.size() != 3) return false;
      return sameText(computeSha256(parts[1], password), parts[2]);
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool PasswordHasher::isPlaintext(std::string_view stored) noexcept {
  return !stored.starts_with(kPbkdf2Prefix) && !stored.starts_with(kSha256Prefix);
}

bool PasswordHasher::needsRehash(std::string_view stored) noexcept { return stored.starts_with(kSha256Prefix); }

std::string PasswordHasher::generateSalt() {
  std::array<unsigned char, kSaltBytes> bytes{};
  // OpenSSL's generator seeds itself from the kernel; failing here means there
  // is no secure source at all, and a predictable salt is worse than stopping.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
  return lowerHex(bytes.data(), bytes.size());
}

std::string PasswordHasher::computePbkdf2(std::string_view salt, std::string_view password, int iterations) {
  // OpenSSL takes these lengths as int, so a longer text is refused before the casts below could
  // change its size.
  if (iterations <= 0 || password.size() > INT_MAX || salt.size() > INT_MAX) return {};
  std::array<unsigned char, kKeyBytes> key{};
  const int ok = PKCS5_PBKDF2_HMAC(bytesOf(password), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(bytesOf(salt)), static_cast<int>(salt.size()),
                                   iterations, EVP_sha256(), static_cast<int>(key.size()), key.data());
  if (ok != 1) return {};
  return lowerHex(key.data(), key.size());
}

std::string PasswordHasher::computeSha256(std::string_view salt, std::string_view password) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) return {};
  // The chain stops at the first failing step, and the context is freed on either outcome before
  // `ok` is tested. Salt before password is part of the stored form; swapping them would make
  // existing digests fail.
  const bool ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(context, bytesOf(salt), salt.size()) == 1 &&
                  EVP_DigestUpdate(context, bytesOf(password), password.size()) == 1 &&
                  EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) return {};
  return lowerHex(digest.data(), length);
}

}  // namespace tarvex
