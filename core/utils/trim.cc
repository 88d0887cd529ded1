// SPDX-License-Identifier: MIT
#include "core/utils/trim.h"

#include <glib.h>

namespace tarvex {

// Narrows the range from both ends and copies what is left, by character in valid UTF-8 and by
// byte otherwise.
std::string trimWhiteSpace(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    constexpr std::string_view kAsciiSpace = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kAsciiSpace);
    // Nothing but white space, or empty: substr would throw on npos.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kAsciiSpace) - first + 1));
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Characters vary in length, so the start of the previous one is searched for, never before
    // begin.
    const char* last = g_utf8_find_prev_char(begin, end);
    if (last == nullptr || !g_unichar_isspace(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

}  // namespace tarvex
