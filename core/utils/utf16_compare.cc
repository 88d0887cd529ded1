// SPDX-License-Identifier: MIT
#include "core/utils/utf16_compare.h"

#include <cstdint>

namespace tarvex {
namespace {

// The next code point of `text` from `at`, which moves past it.
char32_t nextUtf16CompareCodePoint(std::string_view text, std::size_t& at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = 0;
  char32_t value = lead;
  if (lead >= 0xF0 && lead <= 0xF7) {
    extra = 3;
    value = lead & 0x07;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xC0 && lead < 0xE0) {
    extra = 1;
    value = lead & 0x1F;
  }
  if (at + extra >= text.size()) {  // cut short: the lead byte alone
    ++at;
    return lead;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return lead;
    }
    value = (value << 6) | (next & 0x3F);
  }
  at += 1 + extra;
  return value;
}

// The first UTF-16 unit of a code point, and the second (0 when it has one unit).
std::uint32_t firstUtf16Unit(char32_t c) noexcept {
  return c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10);
}
std::uint32_t secondUtf16Unit(char32_t c) noexcept { return c < 0x10000 ? 0 : 0xDC00 + ((c - 0x10000) & 0x3FF); }

}  // namespace

int compareUtf16(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = nextUtf16CompareCodePoint(a, i);
    const char32_t cb = nextUtf16CompareCodePoint(b, j);
    if (ca == cb) continue;
    const std::uint32_t fa = firstUtf16Unit(ca);
    const std::uint32_t fb = firstUtf16Unit(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    // Same lead surrogate: the trail units decide.
    return secondUtf16Unit(ca) < secondUtf16Unit(cb) ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace tarvex
