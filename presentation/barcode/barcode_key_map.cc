// SPDX-License-Identifier: MIT
#include "presentation/barcode/barcode_key_map.h"

#include <string_view>

namespace tarvex {

std::optional<char> barcodeCharacter(const BarcodeKey& key) {
  if (key.isEnter) return std::nullopt;
  if (key.keypadDigit) {
    if (*key.keypadDigit < 0 || *key.keypadDigit > 9) return std::nullopt;
    return static_cast<char>('0' + *key.keypadDigit);
  }
  // One byte is one character only for ASCII; every accepted label is ASCII.
  if (key.label.size() != 1) return std::nullopt;
  const char c = key.label[0];
  if (c >= '0' && c <= '9') return c;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return c;
  constexpr std::string_view symbols = "-._/+$%* ";
  if (symbols.find(c) != std::string_view::npos) return c;
  return std::nullopt;
}

}  // namespace tarvex
