// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_send_strategy_choice.h"

#include <set>

#include "core/l10n/app_localizations.h"
#include "data/enums/comanda_status.h"

namespace tarvex {
namespace {

// Translates between a cart line's stored fire timing and the selector's text values:
// sendStrategyOptions lists the values, sendStrategyValueOf gives the one for the stored strategy,
// and decideSendStrategy parses a chosen one back into a request. They must agree on the same
// constants and on product ids after the prefix. sendStrategyLocked stands apart and compares the
// line with the kitchen orders.
bool sendChoiceBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

bool cartProductHasArea(const ProductViewModel& product) { return product.areaId && !product.areaId->empty(); }

}  // namespace

bool cartLineHasArea(const CartItemViewModel& line) { return cartProductHasArea(line.product); }

bool cartLineHasNotes(const CartItemViewModel& line) { return line.notes && !sendChoiceBlank(*line.notes); }

std::vector<SendStrategyOption> sendStrategyOptions(const CartItemViewModel& line, const CartInstanceViewModel& cart) {
  const auto l10n = currentL10n();
  std::vector<SendStrategyOption> options{{kSendNotSentValue, std::string(l10n->sNoMarchado())},
                                          {kSendImmediateValue, std::string(l10n->sMarcharInmediatamente())}};
  std::set<std::string> offered;
  for (const CartItemViewModel& other : cart.items) {
    // Compared by product, not by line, because a dependency names a product: a second line of the
    // same product would mean waiting for itself.
    if (other.product.id == line.product.id || !cartProductHasArea(other.product)) continue;
    // insert reports false for a product already offered: products A, B, B seen from A's line give
    // a single "after:" entry for B.
    if (!offered.insert(other.product.id).second) continue;
    options.push_back({kSendAfterPrefix + other.product.id, l10n->sEsperarAArg0(other.product.name)});
  }
  return options;
}

std::string sendStrategyValueOf(const CartItemViewModel& line) {
  switch (line.sendStrategy.value_or(SendStrategy::notSent)) {
    case SendStrategy::notSent:
      return kSendNotSentValue;
    case SendStrategy::immediate:
      return kSendImmediateValue;
    case SendStrategy::afterProductReady:
      return kSendAfterPrefix + line.dependsOnProductId.value_or("");
  }
  return kSendNotSentValue;
}

bool sendStrategyLocked(const CartItemViewModel& line, const std::optional<std::vector<ComandaWithItems>>& comandas) {
  if (!comandas) return false;
  for (const ComandaWithItems& order : *comandas) {
    const ComandaStatus status = order.comanda.status;
    // These three statuses leave the choice open; an order in any other status can lock it.
    if (status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado || status == ComandaStatus::cancelado)
      continue;
    for (const auto& [item, product] : order.items) {
      // An item without a cart line id is matched by product alone, so it locks every line of that
      // product.
      if (item.productId == line.product.id && (!item.cartItemId || *item.cartItemId == line.id)) return true;
    }
  }
  return false;
}

SendStrategyDecision decideSendStrategy(const std::string& value, const CartInstanceViewModel& cart) {
  if (value == kSendNotSentValue) return {SendStrategyRequest{SendStrategy::notSent, std::nullopt}, false};
  if (value == kSendImmediateValue) return {SendStrategyRequest{SendStrategy::immediate, std::nullopt}, false};
  const std::string prefix = kSendAfterPrefix;
  // Searching from position 0 only makes this a starts-with test. An unknown value gives neither a
  // request nor parentMissing.
  if (value.rfind(prefix, 0) != 0) return {};
  const std::string productId = value.substr(prefix.size());
  for (const CartItemViewModel& other : cart.items) {
    if (other.product.id == productId) return {SendStrategyRequest{SendStrategy::afterProductReady, other.product}, false};
  }
  return {std::nullopt, true};
}

}  // namespace tarvex
