// SPDX-License-Identifier: MIT
#pragma once

// The values of a cart line's send-strategy selector: "notSent",
// "immediate", and "after:" followed by the id of the product it waits for.

#include <optional>
#include <string>
#include <string_view>

#include "repositories/cart/cart_view_models.h"

namespace tarvex {

inline constexpr std::string_view kSendChoiceNotSent = "notSent";
inline constexpr std::string_view kSendChoiceImmediate = "immediate";
inline constexpr std::string_view kSendChoiceAfterPrefix = "after:";

/// What the selector shows for the line: "immediate", "after:<awaited id>"
/// (empty id when none) or "notSent" (also for a line without a strategy).
std::string sendStrategyChoiceOf(const CartItemViewModel& line);

/// A selector value read back: the strategy and, for "after:", the awaited
/// product's id.
struct SendStrategyChoice {
  SendStrategy strategy = SendStrategy::notSent;
  std::optional<std::string> awaitedProductId{};

  bool operator==(const SendStrategyChoice&) const = default;
};
/// none for a value that is none of the three.
std::optional<SendStrategyChoice> parseSendStrategyChoice(std::string_view value);

/// The product of the first line of `instance` with that id, the one an
/// "after:" choice waits for; none when no line has it.
std::optional<ProductViewModel> awaitedProductIn(const CartInstanceViewModel& instance, const std::string& productId);

}  // namespace tarvex
