// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvex {

/// @brief Length of a UTF-8 text counted in UTF-16 code units.
///
/// Text length rules count as UTF-16 does: a character outside the Basic
/// Multilingual Plane counts as two. A malformed byte counts as one unit.
std::size_t utf16Length(std::string_view utf8) noexcept;

}  // namespace tarvex
