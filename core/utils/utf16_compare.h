// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tarvex {

/// @brief Orders two UTF-8 texts as their UTF-16 forms compare unit by unit.
///
/// Upper case sorts before lower case and accented letters after "z"; a
/// character outside the Basic Multilingual Plane (a surrogate pair) sorts
/// before U+E000…U+FFFF, unlike plain code point order. A malformed byte
/// counts as the unit of its own value. Negative, zero or positive.
int compareUtf16(std::string_view a, std::string_view b) noexcept;

}  // namespace tarvex
