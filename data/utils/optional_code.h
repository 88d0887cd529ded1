// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// @brief The form in which a product or ingredient code is written.
///
/// Codes are nullable UNIQUE columns: a blank code becomes null so that any
/// number of rows without a code never collide; a real code comes back trimmed
/// of leading and trailing white space.
std::optional<std::string> normalizeOptionalCode(const std::optional<std::string>& code);

}  // namespace tarvex
