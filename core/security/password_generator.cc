// SPDX-License-Identifier: MIT
#include "core/security/password_generator.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace tarvex {
namespace {

constexpr std::string_view kPasswordAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

}  // namespace

std::string generatePassword(std::size_t length) {
  length = std::max<std::size_t>(length, 10);
  // Bytes at or above the largest multiple of the alphabet's size are thrown
  // away, so every character is equally likely.
  const unsigned limit = 256 - 256 % kPasswordAlphabet.size();
  std::string password;
  unsigned char buffer[64];
  while (password.size() < length) {
    if (RAND_bytes(buffer, sizeof buffer) != 1) throw std::runtime_error("secure random source unavailable");
    for (unsigned char byte : buffer) {
      if (byte >= limit || password.size() == length) continue;
      password += kPasswordAlphabet[byte % kPasswordAlphabet.size()];
    }
  }
  return password;
}

}  // namespace tarvex
