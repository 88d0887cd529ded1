// SPDX-License-Identifier: MIT
#pragma once
// The welcome card the dashboard opens with until the first sale: a
// greeting, the set-up progress and one tile per step (create the products,
// configure currencies and payment methods, make the first sale), each with
// a button to the screen where the step is done.
#include <functional>
#include <string>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "features/common/layout/self_rendering_box.h"

namespace tarvex {

class ProviderContainer;

/// Widget names: "dashboard-welcome", "dashboard-welcome-greeting",
/// "dashboard-welcome-progress" (the count "1/3"), "dashboard-welcome-bar",
/// "dashboard-welcome-steps", each tile "dashboard-step-<n>" (n from 1) with
/// "dashboard-step-badge-<n>" and "dashboard-step-button-<n>".
class WelcomeHeroCard : public SelfRenderingBox {
 public:
  /// `navigate` opens a route of the shell by its name ("ProductsRoute",
  /// "ManagementRoute", "PosRoute").
  WelcomeHeroCard(ProviderContainer& container, std::function<void(const std::string&)> navigate);
  ~WelcomeHeroCard() override;

  /// The layout of 800 px of width and more: progress beside the greeting, steps side by side.
  bool isWide() const { return wide(); }

 private:
  void render() override;
  Gtk::Widget* header(int completed, int steps);
  Task<void> startFirstSale();

  ProviderContainer& container_;
  std::function<void(const std::string&)> navigate_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
