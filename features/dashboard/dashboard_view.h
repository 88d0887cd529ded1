// SPDX-License-Identifier: MIT
#pragma once
// The home screen: the welcome card until the first sale, today's sales with
// the share of each payment method and the trend of the daily sales, the
// stock alerts, the exchange rates and today's best sellers. Nothing on it
// writes data.
#include <functional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/models/payment_method_model.h"
#include "features/common/layout/self_rendering_box.h"
#include "presentation/dashboard/dashboard_view_model.h"

namespace tarvex {

class ProviderContainer;

/// Widget names: "dashboard", "dashboard-welcome", "dashboard-today",
/// "dashboard-loading", "dashboard-error", "dashboard-total" (the today's
/// sales card), "dashboard-methods-heading", "dashboard-method-<id>" with
/// "dashboard-method-<id>-amount" and "dashboard-method-<id>-share",
/// "dashboard-alerts", then, wide, "dashboard-tables" or, narrow,
/// "dashboard-narrow-tables" (the rates card over the best sellers).
class DashboardView : public SelfRenderingBox {
 public:
  /// `navigate` opens a route of the shell by its name (the welcome card's
  /// buttons); without one, the shell's navigator of the screen.
  DashboardView(ProviderContainer& container, std::function<void(const std::string&)> navigate = {});
  ~DashboardView() override;

  /// Wide from 1024 px of available width.
  bool isWide() const { return wide(); }

 private:
  void render() override;
  Gtk::Widget* todaySection();
  Gtk::Widget* paymentMethodChip(const PaymentMethodModel& method, const DashboardKpis& today);
  Gtk::Widget* tables();
  void navigate(const std::string& route);

  ProviderContainer& container_;
  std::function<void(const std::string&)> navigate_;
  Gtk::Box* welcomeSlot_ = nullptr;
  Gtk::Box* todaySlot_ = nullptr;
  Gtk::Box* tablesSlot_ = nullptr;
  bool welcomeShown_ = false;
  bool tablesWide_ = false;
  bool tablesRendered_ = false;
  AsyncValue<DashboardKpis> today_;
  AsyncValue<std::vector<PaymentMethodModel>> methods_;
  AsyncValue<bool> firstRun_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
