// SPDX-License-Identifier: MIT
#include "core/utils/text_normalizer.h"

#include <glib.h>

#include <memory>

namespace tarvex {
namespace {

// The plain form of a lower-case accented letter, or null when it has none.
const char* folded(gunichar c) {
  // Matches single code points that are already lower case: À (0x00C0) would fall to the default,
  // so callers lower-case first.
  switch (c) {
    case 0x00E0: case 0x00E1: case 0x00E2: case 0x00E3: case 0x00E4: case 0x00E5: case 0x0101:
      return "a";
    case 0x00E8: case 0x00E9: case 0x00EA: case 0x00EB: case 0x0113:
      return "e";
    case 0x00EC: case 0x00ED: case 0x00EE: case 0x00EF: case 0x012B:
      return "i";
    case 0x00F2: case 0x00F3: case 0x00F4: case 0x00F5: case 0x00F6: case 0x00F8: case 0x014D:
      return "o";
    case 0x00F9: case 0x00FA: case 0x00FB: case 0x00FC: case 0x016B:
      return "u";
    case 0x00F1: case 0x0144:
      return "n";
    case 0x00E7: case 0x0107:
      return "c";
    case 0x00FD: case 0x00FF:
      return "y";
    case 0x00DF:
      return "ss";
    case 0x00FE:
      return "th";
    case 0x00F0:
      return "d";
    default:
      return nullptr;
  }
}

// Bytes from 0x80 up pass through unchanged, so this works on malformed text and keeps its length.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string TextNormalizer::lowerCase(std::string_view text) {
  // Validation with a length also rejects an embedded null, so such text takes the ASCII path
  // whole instead of being cut at the null.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return asciiLower(text);
  std::unique_ptr<gchar, decltype(&g_free)> lowered(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())),
                                                     &g_free);
  return std::string(lowered.get());
}

std::string TextNormalizer::normalize(std::string_view text) {
  // Checked here too, because the loop below decodes without checks and must not meet malformed
  // bytes.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return asciiLower(text);
  const std::string lowered = lowerCase(text);
  std::string out;
  out.reserve(text.size());
  for (const gchar* p = lowered.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    if (const char* plain = folded(g_utf8_get_char(p))) {
      out += plain;
    } else {
      // No plain form: all bytes of the character are copied, so multi-byte ones stay whole.
      out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
  }
  return out;
}

bool TextNormalizer::fuzzyContains(std::string_view text, std::string_view query) {
  // Both sides go through the same folding: query "NAN" becomes "nan" and is found in "Ñandú",
  // which becomes "nandu". An empty query matches before the text is normalized.
  const std::string needle = normalize(query);
  return needle.empty() || normalize(text).find(needle) != std::string::npos;
}

}  // namespace tarvex
