// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/working_turns_history/turn_details_providers.h"

namespace tarvex {

class ProviderContainer;

/// @brief A shift's stock movements, waste records and the returns of its
/// sales, in three sections one below the other, each newest first.
///
/// Widget names: "turn-movements"; per section ("turn-movements-stock",
/// "turn-movements-waste", "turn-movements-returns") its "-loading",
/// "-error", "-empty", "-count" and rows "-row-<n>" with
/// "turn-movement-title", "turn-movement-subtitle", "turn-movement-trailing".
class TurnMovementsTab : public Gtk::Box {
 public:
  TurnMovementsTab(ProviderContainer& container, std::string turnId);
  ~TurnMovementsTab() override;

 private:
  void render();

  ProviderContainer& container_;
  AsyncValue<std::vector<TurnStockMovementEntry>> movements_;
  AsyncValue<std::vector<TurnWasteEntry>> waste_;
  AsyncValue<std::vector<TurnReturnEntry>> returns_;
  std::map<std::string, StockEntityType> kinds_;
  TurnSheets sheets_;
  std::string symbol_ = "$";
  Gtk::Box* column_ = nullptr;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
