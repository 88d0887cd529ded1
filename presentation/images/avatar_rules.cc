// SPDX-License-Identifier: MIT
#include "presentation/images/avatar_rules.h"

#include <glib.h>

#include <vector>

#include "core/utils/trim.h"

namespace tarvex {
namespace avatar_rules_detail {

// The first character of a part, in upper case; "?" for an empty part.
std::string firstUpper(const std::string& part) {
  if (part.empty()) return "?";
  // GLib's case functions need valid UTF-8, so a malformed part gives its first byte unchanged.
  if (!g_utf8_validate(part.c_str(), static_cast<gssize>(part.size()), nullptr)) return part.substr(0, 1);
  const char* next = g_utf8_next_char(part.c_str());
  // The length is in bytes and covers one whole character, two for "é". The result is a new
  // string, copied before g_free, and can be longer than its source: "ß" becomes "SS".
  gchar* upper = g_utf8_strup(part.c_str(), next - part.c_str());
  std::string result(upper);
  g_free(upper);
  return result;
}

}  // namespace avatar_rules_detail

AvatarKitSize avatarKitSizeFor(double diameter) {
  if (diameter <= 32) return AvatarKitSize::small;
  // Both limits are inclusive: 48 is medium and 48.5 extra large. Large is not chosen from a
  // diameter.
  if (diameter <= 48) return AvatarKitSize::medium;
  return AvatarKitSize::extraLarge;
}

AvatarKitLook avatarKitLook(AvatarKitSize size) {
  switch (size) {
    case AvatarKitSize::small:
      return {32, 12};
    case AvatarKitSize::medium:
      return {40, 16};
    case AvatarKitSize::large:
      return {56, 20};
    case AvatarKitSize::extraLarge:
      break;
  }
  return {80, 28};
}

std::string avatarInitials(std::string_view name) {
  using namespace avatar_rules_detail;
  if (name.empty()) return "?";
  // A name of blanks alone trims to nothing, leaving one empty part and so "?".
  const std::string text = trimWhiteSpace(name);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    // Doubled blanks give empty parts in the middle, which do no harm as just the ends are read:
    // "Ana  Ruiz" gives "AR".
    parts.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  if (parts.size() == 1) return firstUpper(parts.front());
  return firstUpper(parts.front()) + firstUpper(parts.back());
}

}  // namespace tarvex
