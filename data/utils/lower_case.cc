// SPDX-License-Identifier: MIT
#include "data/utils/lower_case.h"

#include <glib.h>

#include <memory>

namespace tarvex {

// Lowers text through GLib, checking for valid UTF-8 first because g_utf8_strdown requires it.
std::string lowerCase(std::string_view text) {
  const auto length = static_cast<gssize>(text.size());
  if (!g_utf8_validate(text.data(), length, nullptr)) {
    std::string lowered(text);
    for (char& c : lowered) c = g_ascii_tolower(c);
    return lowered;
  }
  // GLib allocates the result, so g_free must release it.
  std::unique_ptr<gchar, decltype(&g_free)> lowered(g_utf8_strdown(text.data(), length), &g_free);
  return std::string(lowered.get());
}

}  // namespace tarvex
