// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// @brief The text lower-cased as Unicode (ÁNGEL gives ángel), for the
/// search texts that name filters match against lower(column).
///
/// Text that is not valid UTF-8 has only its ASCII letters lowered.
std::string lowerCase(std::string_view text);

}  // namespace tarvex
