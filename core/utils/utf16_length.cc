// SPDX-License-Identifier: MIT
#include "core/utils/utf16_length.h"

namespace tarvex {

std::size_t utf16Length(std::string_view utf8) noexcept {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) == 0x80) {
      continue;  // continuation byte: already counted with its lead byte
    }
    units += (byte >= 0xF0 && byte <= 0xF7) ? 2 : 1;  // 4-byte sequence = surrogate pair
  }
  return units;
}

}  // namespace tarvex
