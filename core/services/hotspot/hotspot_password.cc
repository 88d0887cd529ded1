// SPDX-License-Identifier: MIT
#include "core/services/hotspot/hotspot_password.h"

#include <openssl/rand.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace tarvex {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kLength = 10;
// Bytes from 248 up are drawn again: 248 is the largest multiple of 62 that a
// byte holds, so every character stays equally likely.
constexpr unsigned kAcceptedBelow = 256 - 256 % kAlphabet.size();

}  // namespace

std::string generateHotspotPassword() {
  std::string password;
  password.reserve(kLength);
  std::array<unsigned char, 32> bytes{};
  while (password.size() < kLength) {
    // No secure source at all: a guessable pass phrase is worse than stopping.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
    for (unsigned char byte : bytes) {
      if (byte >= kAcceptedBelow) continue;
      password.push_back(kAlphabet[byte % kAlphabet.size()]);
      if (password.size() == kLength) break;
    }
  }
  bytes.fill(0);
  return password;
}

}  // namespace tarvex
