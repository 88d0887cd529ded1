// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <string>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/working_turns_history/turn_details_providers.h"

namespace tarvex {

class AsyncContent;
class ProviderContainer;

/// @brief What one shift sold, product by product, the highest total first:
/// the product's picture, quantity, amount in the base currency and, in red,
/// the units returned.
///
/// Widget names: "turn-sales-loading", "turn-sales-error", "turn-sales-empty",
/// "turn-sales-count", "turn-sales-row-<n>" with "entity-image" (or
/// "turn-sales-placeholder"), "turn-sales-name", "turn-sales-returned",
/// "turn-sales-qty" and "turn-sales-total".
class TurnSalesTab : public Gtk::Box {
 public:
  TurnSalesTab(ProviderContainer& container, std::string turnId);
  ~TurnSalesTab() override;

 private:
  void render(const AsyncValue<std::vector<TurnProductSales>>& sales);

  ProviderContainer& container_;
  std::string turnId_;
  std::string symbol_ = "$";
  Gtk::Box* content_ = nullptr;
  AsyncContent* faces_ = nullptr;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
