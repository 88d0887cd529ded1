// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// @brief A member label: the catalogue text of `key` in the current language.
///
/// NOTE: the catalogue does not carry the enumeration keys yet, so this gives
/// the Spanish source text, which is also what the catalogue answers for a
/// language it lacks. Once the keys land, only this function changes.
std::string enumLabelText(std::string_view key, std::string_view spanish);

}  // namespace tarvex
