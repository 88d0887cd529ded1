// SPDX-License-Identifier: MIT
#include "data/utils/optional_code.h"

namespace tarvex {
namespace {

// ASCII white space plus the Unicode spaces a scanner or a paste can bring in.
constexpr std::string_view kUnicodeSpaces[] = {
    "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff",
};

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t leadingSpace(std::string_view text) {
  if (!text.empty() && isAsciiSpace(text.front())) return 1;
  for (std::string_view space : kUnicodeSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailingSpace(std::string_view text) {
  if (!text.empty() && isAsciiSpace(text.back())) return 1;
  for (std::string_view space : kUnicodeSpaces) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::optional<std::string> normalizeOptionalCode(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  // Trimming only narrows this view over the caller's string; nothing is copied until the return.
  std::string_view code = *given;
  while (std::size_t n = leadingSpace(code)) code.remove_prefix(n);
  while (std::size_t n = trailingSpace(code)) code.remove_suffix(n);
  // Text of nothing but spaces, such as " \t", has shrunk to empty by now.
  if (code.empty()) return std::nullopt;
  return std::string(code);
}

}  // namespace tarvex
