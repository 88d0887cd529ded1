// SPDX-License-Identifier: MIT
#pragma once
// The one rule for the justification of a protected edit or delete, shared
// by the server, the repositories and every reason field: trimmed of ASCII
// and Unicode spaces (as codes are), not empty, and at most 500 UTF-16 code
// units (an accented letter is one unit, an emoji two).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

inline constexpr std::size_t kChangeReasonMaxLength = 500;

enum class ChangeReasonFault { none, missing, tooLong };

/// The reason as it is judged and stored: trimmed; none when blank.
std::optional<std::string> trimmedChangeReason(std::string_view reason);
ChangeReasonFault changeReasonFault(std::string_view reason);

}  // namespace tarvex
