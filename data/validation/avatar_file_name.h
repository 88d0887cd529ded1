// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tarvex {

/// True for a user's avatar as it is stored: a bare file name that stays
/// inside the avatars folder when joined to it. Refused: the empty text, ".",
/// any "/", any "..", and a NUL.
inline bool isAvatarFileName(std::string_view name) noexcept {
  return !name.empty() && name != "." && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace tarvex
