// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// How a cart line is sent to the kitchen.
enum class SendStrategy {
  notSent,
  immediate,
  afterProductReady,
};

template <>
struct EnumTraits<SendStrategy> {
  static constexpr std::string_view typeName = "SendStrategy";
  static constexpr std::array<std::string_view, 3> names{
      "notSent", "immediate", "afterProductReady",
  };
};

/// Exact name; null, and any text that names no member, give notSent.
SendStrategy sendStrategyFromString(std::optional<std::string_view> text);

}  // namespace tarvex
