// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <string>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/working_turns_history/turn_details_providers.h"

namespace Gtk {
class Entry;
}

namespace tarvex {

class AsyncContent;
class ProviderContainer;

/// @brief One inventory sheet of a shift (opening or closing): a notice when
/// estimated, a search, the item, unit and out-of-stock badges and the
/// sheet's sortable table. The closing sheet's movement columns follow the
/// database while shown.
///
/// Widget names: "turn-sheet-loading", "turn-sheet-error",
/// "turn-sheet-approximate", "turn-sheet-empty", "turn-sheet-search",
/// "turn-sheet-items", "turn-sheet-units", "turn-sheet-out-of-stock",
/// "turn-sheet-table".
class TurnInventoryTab : public Gtk::Box {
 public:
  TurnInventoryTab(ProviderContainer& container, std::string turnId, InventorySnapshotType type);
  ~TurnInventoryTab() override;

 private:
  void render();
  void renderSheet();

  ProviderContainer& container_;
  std::string turnId_;
  InventorySnapshotType type_;
  AsyncValue<TurnSheets> sheets_;
  TurnSheetFigures figures_;
  std::string search_;
  Gtk::Box* content_ = nullptr;
  AsyncContent* faces_ = nullptr;
  Gtk::Entry* searchField_ = nullptr;
  Gtk::Box* sheetArea_ = nullptr;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
