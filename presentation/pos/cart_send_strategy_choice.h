// SPDX-License-Identifier: MIT
#pragma once
// The fire-timing selector of a cart line as values: what it offers, what it
// shows as chosen, when it is locked and what a choice asks of the cart.
// Its values are texts: "notSent", "immediate", and "after:" followed by the
// product id of the line to wait for.

#include <optional>
#include <string>
#include <vector>

#include "data/enums/send_strategy.h"
#include "data/models/comanda_with_items.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

inline constexpr const char* kSendNotSentValue = "notSent";
inline constexpr const char* kSendImmediateValue = "immediate";
inline constexpr const char* kSendAfterPrefix = "after:";

struct SendStrategyOption {
  std::string value;
  std::string label;
  bool operator==(const SendStrategyOption&) const = default;
};

/// The line's product has a preparation area (set and not empty).
bool cartLineHasArea(const CartItemViewModel& line);
/// The line's notes are set and not blank.
bool cartLineHasNotes(const CartItemViewModel& line);

/// "Not rushed", "Fire immediately", then one "Wait for: <name>" per other
/// product of the cart that has an area, in the order of the cart's lines
/// (one entry per product).
std::vector<SendStrategyOption> sendStrategyOptions(const CartItemViewModel& line, const CartInstanceViewModel& cart);
/// The selector value of the line's stored strategy (none counts as notSent).
std::string sendStrategyValueOf(const CartItemViewModel& line);
/// A kitchen order of the line's product has started (in preparation, ready
/// or delivered) with an item of this line or of no line. Not locked while
/// the orders are not known.
bool sendStrategyLocked(const CartItemViewModel& line, const std::optional<std::vector<ComandaWithItems>>& comandas);

/// What choosing a value asks of the cart.
struct SendStrategyRequest {
  SendStrategy strategy = SendStrategy::notSent;
  std::optional<ProductViewModel> dependsOn;
};
struct SendStrategyDecision {
  std::optional<SendStrategyRequest> request;
  /// An "after:" value whose product is no longer in the cart.
  bool parentMissing = false;
};
SendStrategyDecision decideSendStrategy(const std::string& value, const CartInstanceViewModel& cart);

}  // namespace tarvex
