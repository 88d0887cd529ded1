// SPDX-License-Identifier: MIT
#include "data/utils/change_reason.h"

#include "core/utils/utf16_length.h"
#include "data/utils/optional_code.h"

namespace tarvex {

// Judges a reason by its trimmed form, so outer spaces never count toward the length limit.
std::optional<std::string> trimmedChangeReason(std::string_view reason) {
  return normalizeOptionalCode(std::string(reason));
}

ChangeReasonFault changeReasonFault(std::string_view reason) {
  const std::optional<std::string> trimmed = trimmedChangeReason(reason);
  if (!trimmed) return ChangeReasonFault::missing;
  // The limit itself is allowed: 500 units give none, 501 give tooLong.
  return utf16Length(*trimmed) > kChangeReasonMaxLength ? ChangeReasonFault::tooLong : ChangeReasonFault::none;
}

}  // namespace tarvex
