// SPDX-License-Identifier: MIT
#pragma once
// The recommendations tab: the advice of the rules grouped by priority under
// a summary line. It has no filter bar: the period last chosen on the figure
// tabs applies. Read-only.
#include <gtkmm/box.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/reports/recommendation.h"

namespace tarvex {

class ProviderContainer;

/// Widget names: "recommendations", "recommendations-loading",
/// "recommendations-error", "recommendations-empty", "recommendations-banner",
/// "recommendations-group-<high|medium|low>", "recommendation-card".
class RecommendationsView : public Gtk::Box {
 public:
  explicit RecommendationsView(ProviderContainer& container);
  ~RecommendationsView() override;

 private:
  void render(const AsyncValue<std::vector<Recommendation>>& list);

  Gtk::Box* column_ = nullptr;
  Subscription subscription_;
};

}  // namespace tarvex
