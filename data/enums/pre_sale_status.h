// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The status of a pre-sale.
enum class PreSaleStatus {
  active,
  paid,
  cancelled,
};

template <>
struct EnumTraits<PreSaleStatus> {
  static constexpr std::string_view typeName = "PreSaleStatus";
  static constexpr std::array<std::string_view, 3> names{
      "active", "paid", "cancelled",
  };
};

}  // namespace tarvex
