// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/models/payment_method_model.h"
#include "data/models/z_report.h"
#include "presentation/working_turns_history/turn_details_providers.h"

namespace tarvex {

class ProviderContainer;

/// @brief The headline figures of a shift: net total, sales and returns,
/// with the units sold and returned at the right. Follows the Z report.
///
/// Widget names: "turn-hero", "turn-hero-net", "turn-hero-sales",
/// "turn-hero-returns", "turn-hero-items", "turn-hero-returned-units".
class TurnHeroBar : public Gtk::Box {
 public:
  TurnHeroBar(ProviderContainer& container, const std::string& turnId);
  ~TurnHeroBar() override;

 private:
  void render();

  ProviderContainer& container_;
  std::optional<ZReport> report_;
  std::string symbol_ = "$";
  SubscriptionBag subscriptions_;
};

/// @brief A shift's summary: its sales by payment method with their counts,
/// the sales summary and the cash register with the methods that do not
/// touch the drawer.
///
/// Widget names: "turn-summary", "turn-summary-methods-empty",
/// "turn-summary-method-<n>" (with "turn-summary-method-name",
/// "turn-summary-method-counts", "turn-summary-method-amount"), the info
/// rows "turn-summary-<tickets|items|average|initial-tax|tax|starting-cash|
/// cash-sales|returns|expected|declared|difference>" (value
/// "turn-summary-value"), "turn-summary-others", "turn-summary-other-<n>",
/// "turn-summary-others-total".
class TurnSummaryTab : public Gtk::Box {
 public:
  TurnSummaryTab(ProviderContainer& container, const std::string& turnId);
  ~TurnSummaryTab() override;

 private:
  void render();

  ProviderContainer& container_;
  std::optional<ZReport> report_;
  TurnCountsByMethod counts_;
  std::vector<PaymentMethodModel> activeMethods_;
  std::string symbol_ = "$";
  Gtk::Box* column_ = nullptr;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
