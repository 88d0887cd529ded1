// SPDX-License-Identifier: MIT
#include "presentation/pos/send_strategy_choice.h"

namespace tarvex {

// Translates a cart line's send strategy to the selector's text and back, and finds the product an
// "after:" value refers to. The awaited id travels inside the text, behind the prefix, so writing
// and parsing must share the same constants.
std::string sendStrategyChoiceOf(const CartItemViewModel& line) {
  switch (line.sendStrategy.value_or(SendStrategy::notSent)) {
    case SendStrategy::immediate:
      return std::string(kSendChoiceImmediate);
    case SendStrategy::afterProductReady:
      return std::string(kSendChoiceAfterPrefix) + line.dependsOnProductId.value_or("");
    case SendStrategy::notSent:
      break;
  }
  return std::string(kSendChoiceNotSent);
}

std::optional<SendStrategyChoice> parseSendStrategyChoice(std::string_view value) {
  if (value == kSendChoiceNotSent) return SendStrategyChoice{};
  if (value == kSendChoiceImmediate) return SendStrategyChoice{.strategy = SendStrategy::immediate};
  if (value.starts_with(kSendChoiceAfterPrefix)) {
    // "after:42" gives the id "42". A bare "after:" gives an id that is present but empty, not an
    // absent one.
    return SendStrategyChoice{.strategy = SendStrategy::afterProductReady,
                              .awaitedProductId = std::string(value.substr(kSendChoiceAfterPrefix.size()))};
  }
  return std::nullopt;
}

std::optional<ProductViewModel> awaitedProductIn(const CartInstanceViewModel& instance, const std::string& productId) {
  for (const CartItemViewModel& line : instance.items) {
    // The caller gets its own copy, independent of the cart.
    if (line.product.id == productId) return line.product;
  }
  return std::nullopt;
}

}  // namespace tarvex
