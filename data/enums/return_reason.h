// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The reason of a sale return.
enum class ReturnReason {
  damaged,
  customerRequest,
  error,
  other,
};

template <>
struct EnumTraits<ReturnReason> {
  static constexpr std::string_view typeName = "ReturnReason";
  static constexpr std::array<std::string_view, 4> names{
      "damaged", "customerRequest", "error", "other",
  };
};

/// The member's text in the current language.
std::string label(ReturnReason member);
/// The message key of the member's label.
std::string_view labelKey(ReturnReason member);

/// Exact name; other when none matches.
ReturnReason returnReasonFromDbValue(std::string_view text);

}  // namespace tarvex
