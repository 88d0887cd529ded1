// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <string>

#include "core/streams/subscription.h"

namespace tarvex {

class ProviderContainer;

/// @brief What one shift sold, product by product, the highest total first:
/// quantity, amount and, in red, the units returned.
///
/// Widget names: "turn-sales-loading", "turn-sales-error", "turn-sales-empty",
/// "turn-sales-count", "turn-sales-row-<n>" with "turn-sales-name",
/// "turn-sales-returned", "turn-sales-qty" and "turn-sales-total".
class TurnSalesTab : public Gtk::Box {
 public:
  TurnSalesTab(ProviderContainer& container, std::string turnId);
  ~TurnSalesTab() override;

 private:
  ProviderContainer& container_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
