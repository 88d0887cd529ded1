// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The reason of a waste record.
enum class MermaReason {
  damaged,
  expired,
  theft,
  spoilage,
  measurement,
  transfer,
  other,
};

template <>
struct EnumTraits<MermaReason> {
  static constexpr std::string_view typeName = "MermaReason";
  static constexpr std::array<std::string_view, 7> names{
      "damaged", "expired", "theft", "spoilage", "measurement", "transfer", "other",
  };
};

/// The member's text in the current language.
std::string label(MermaReason member);
/// The message key of the member's label.
std::string_view labelKey(MermaReason member);

/// Exact name; other when none matches.
MermaReason mermaReasonFromDbValue(std::string_view text);

}  // namespace tarvex
