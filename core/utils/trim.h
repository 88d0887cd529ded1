// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// The text without white space at both ends: Unicode white space (a typed
/// value may carry a no-break space); text that is not valid UTF-8 loses only
/// its ASCII white space.
std::string trimWhiteSpace(std::string_view text);

}  // namespace tarvex
