// SPDX-License-Identifier: MIT
#pragma once
// The type-ahead with which a dialog picks one product or ingredient out of
// the list it holds: the matches open under the field while it has the focus,
// each with its buying price and stock; Enter or a click picks one and hands
// the very item the caller gave back.
//
// Widget names: "<name>" for the entry, "<name>-label", "<name>-clear", "<name>-matches"
// and "<name>-match-<item id>" for each offered entry, its price
// "<name>-price-<item id>".
#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/streams/subscription.h"
#include "repositories/currencies/currency_view_model.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace Gtk {
class Button;
class Entry;
class ListBox;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class CurrencyPopoverEntry;
class ProviderContainer;

struct InventoryItemSearchFieldOptions {
  std::string name = "inventory-item-search";
  std::optional<std::string> label{};  ///< "Search product or ingredient" when none
  std::optional<std::string> hint{};   ///< "Type to search..." when none
  bool showTypeBadge = false;
  std::function<void(const InventoryItemViewModel&)> onSelected;
  std::function<void(const std::string&)> onChanged{};
  /// When given, hovering an entry's price opens what it comes to in the
  /// other currencies (nothing while the base is the only one).
  ProviderContainer* container = nullptr;
};

class InventoryItemSearchField : public Gtk::Box {
 public:
  InventoryItemSearchField(std::vector<InventoryItemViewModel> items, InventoryItemSearchFieldOptions options);
  ~InventoryItemSearchField() override;

  /// The caller's list changed: offered from the next keystroke on.
  void setItems(std::vector<InventoryItemViewModel> items);
  Gtk::Entry& entry() { return *entry_; }
  std::size_t offeredCount() const { return offered_.size(); }

 private:
  void refreshMatches();
  void showMatches(bool shown);
  void choose(std::size_t index);
  Gtk::Widget* makeEntryRow(const InventoryItemViewModel& item);
  Gtk::Widget* makePrice(const std::string& text, double amount);

  std::vector<InventoryItemViewModel> items_;
  InventoryItemSearchFieldOptions options_;
  std::vector<const InventoryItemViewModel*> offered_;
  Gtk::Entry* entry_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::ListBox* matches_ = nullptr;
  bool focused_ = false;
  std::string baseCode_ = "USD";
  std::vector<CurrencyViewModel> currencies_;
  /// The open pop-over of each price shown (at most one each).
  std::map<Gtk::Widget*, std::shared_ptr<CurrencyPopoverEntry>> popovers_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
