// SPDX-License-Identifier: MIT
#pragma once
// Which configuration screens the user has opened in this run of the
// program: the welcome card's second step is done once both were. Held in
// memory only, for as long as the process lives, so a visit counts while the
// dashboard is not shown.
#include <set>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"

namespace tarvex {

enum class OnboardingPage { currencies, paymentMethods };

class OnboardingProgress : public Notifier<std::set<OnboardingPage>> {
 public:
  OnboardingProgress() : Notifier(std::set<OnboardingPage>{}) {}
  /// Adds the page; a page already visited notifies nobody.
  void markVisited(OnboardingPage page);
};

extern const NotifierProvider<OnboardingProgress> onboardingProgressProvider;

}  // namespace tarvex
