// SPDX-License-Identifier: MIT
#include "data/models/comanda_display_id.h"

namespace tarvex {

// Shortens a kitchen order to its turn number or the start of its id.
std::string formatComandaDisplayId(std::string_view id, std::optional<std::int64_t> turnNumber) {
  if (turnNumber) {
    return "#" + std::to_string(*turnNumber);
  }
  std::string result = "#";
  int characters = 0;
  for (char c : id) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut never splits a character.
    const bool startsCharacter = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == 6) {
      break;
    }
    result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return result;
}

}  // namespace tarvex
