// SPDX-License-Identifier: MIT
#pragma once
// What a key means to a barcode scanner that types like a keyboard. The
// keyboard layer describes each press by its meaning in the active layout;
// this decides which character, if any, it adds to a code.
#include <optional>
#include <string>

namespace tarvex {

struct BarcodeKey {
  /// Enter of the main keyboard or of the numeric keypad.
  bool isEnter = false;
  /// A digit key of the numeric keypad, as its digit.
  std::optional<int> keypadDigit{};
  /// The key's label in the active layout (UTF-8); empty when it has none.
  std::string label{};
};

/// A digit (main row or keypad), a letter A to Z upper-cased (shift does not
/// matter), or one of - . _ / + $ % * and space; none for anything else
/// (longer labels, accented letters, other symbols, function keys, Enter).
std::optional<char> barcodeCharacter(const BarcodeKey& key);

}  // namespace tarvex
