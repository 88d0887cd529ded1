// SPDX-License-Identifier: MIT
#pragma once
// The home screen: the welcome card until the first sale, today's sales with
// the share of each payment method and the trend of the daily sales, the
// stock alerts and today's best sellers. Nothing on it writes data.
#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/models/payment_method_model.h"
#include "presentation/dashboard/dashboard_view_model.h"

namespace tarvex {

class ProviderContainer;

/// Widget names: "dashboard", "dashboard-welcome", "dashboard-today",
/// "dashboard-method-<id>", "dashboard-alerts", "dashboard-top-products",
/// "dashboard-loading", "dashboard-error".
class DashboardView : public Gtk::Box {
 public:
  /// `navigate` opens a route of the shell by its name (the welcome card's buttons).
  DashboardView(ProviderContainer& container, std::function<void(const std::string&)> navigate = {});
  ~DashboardView() override;

  /// Wide from 1024 px of available width.
  bool isWide() const { return wide_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void queueRender();
  void render();
  Gtk::Widget* todaySection();
  Gtk::Widget* welcomeCard();
  Gtk::Widget* alertsBanner();
  Gtk::Widget* topProducts();
  Gtk::Widget* trendChart();

  ProviderContainer& container_;
  std::function<void(const std::string&)> navigate_;
  Gtk::Box* column_ = nullptr;
  bool wide_ = true;
  int windowWidth_ = 1280;
  bool renderQueued_ = false;
  AsyncValue<DashboardKpis> today_;
  AsyncValue<std::vector<PaymentMethodModel>> methods_;
  AsyncValue<bool> firstRun_;
  AsyncValue<std::vector<SalesByDay>> history_;
  AsyncValue<std::vector<TopProductItem>> top_;
  AsyncValue<std::vector<StockAlert>> alerts_;
  AsyncValue<std::int64_t> products_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
