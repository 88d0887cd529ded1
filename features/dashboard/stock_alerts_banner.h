// SPDX-License-Identifier: MIT
#pragma once
// The products and ingredients at or below their minimum stock, in a box
// tinted with the error colour: a table from a window width of 600 px, one
// compact tile per alert below it. Takes no room without alerts (also while
// they load or when they fail). A click opens the item's details.
#include <gtkmm/box.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/dashboard/dashboard_view_model.h"

namespace tarvex {

class ProviderContainer;

/// Widget names: "dashboard-alerts", "dashboard-alerts-count" (the badge),
/// "dashboard-alerts-table" or, narrow, "dashboard-alerts-tiles"; per alert
/// "dashboard-alert-<id>" (the item cell or the compact tile, its name
/// "dashboard-alert-<id>-name"), "dashboard-alert-<id>-stock",
/// "dashboard-alert-<id>-min", "dashboard-alert-<id>-kind".
class StockAlertsBanner : public Gtk::Box {
 public:
  explicit StockAlertsBanner(ProviderContainer& container);

  /// Whether the alerts show as a table (the window is 600 px wide or more).
  bool showsTable() const { return table_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  void open(const StockAlert& alert);
  Gtk::Widget* tableOf(const std::vector<StockAlert>& alerts);
  Gtk::Widget* tilesOf(const std::vector<StockAlert>& alerts);

  ProviderContainer& container_;
  AsyncValue<std::vector<StockAlert>> alerts_;
  bool table_ = true;
  Subscription watch_;
};

}  // namespace tarvex
