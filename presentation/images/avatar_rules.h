// SPDX-License-Identifier: MIT
#pragma once
// The user's avatar: its size class and the initials shown without a picture.
#include <string>
#include <string_view>

namespace tarvex {

enum class AvatarKitSize { small, medium, large, extraLarge };

/// The size class a diameter asks for when none is given: up to 32 small,
/// up to 48 medium, above that extra large.
AvatarKitSize avatarKitSizeFor(double diameter);

struct AvatarKitLook {
  int diameter = 0;  ///< of the initials circle
  int fontSize = 0;  ///< of its initials, weight 600
  bool operator==(const AvatarKitLook&) const = default;
};
/// 32/12, 40/16, 56/20, 80/28.
AvatarKitLook avatarKitLook(AvatarKitSize size);

/// "?" for an empty name; else, of the trimmed name split at single blanks,
/// the first character of its only part, or of its first and last parts,
/// in upper case ("?" for a part that is empty).
std::string avatarInitials(std::string_view name);

}  // namespace tarvex
