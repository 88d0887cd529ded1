// SPDX-License-Identifier: MIT
#include "presentation/dashboard/onboarding_progress.h"

#include <memory>

namespace tarvex {

void OnboardingProgress::markVisited(OnboardingPage page) {
  if (state().contains(page)) return;
  auto next = state();
  next.insert(page);
  setState(std::move(next));
}

// Kept, not released with the last watcher: the currencies and payment
// methods screens report their visits while the welcome card is not shown.
const NotifierProvider<OnboardingProgress> onboardingProgressProvider(
    [](Ref&) { return std::make_shared<OnboardingProgress>(); }, {.name = "onboardingProgressProvider"});

}  // namespace tarvex
