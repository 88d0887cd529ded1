// SPDX-License-Identifier: MIT
#include "core/utils/utf16_length.h"

#include <cstdint>
#include <cstring>

namespace tarvex {
namespace {

// Each byte counts on its own: a continuation byte was counted with its lead.
std::size_t unitsOf(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;
  return (byte >= 0xF0 && byte <= 0xF7) ? 2 : 1;  // 4-byte sequence = surrogate pair
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) noexcept {
  // Frames and rows are mostly ASCII: eight bytes without a high bit are
  // eight units, counted at once.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t units = 0;
  std::size_t i = 0;
  for (; i + 8 <= utf8.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, utf8.data() + i, sizeof word);
    if ((word & kHighBits) == 0) {
      units += 8;
      continue;
    }
    for (std::size_t k = i; k < i + 8; ++k) units += unitsOf(static_cast<unsigned char>(utf8[k]));
  }
  for (; i < utf8.size(); ++i) units += unitsOf(static_cast<unsigned char>(utf8[i]));
  return units;
}

}  // namespace tarvex
