// SPDX-License-Identifier: MIT
#pragma once

#include "core/providers/notifier.h"

namespace tarvex {

/// The base of a form's state holder whose state has a `saving` flag: true
/// while one save is under way, so that a second one is not started.
template <class S>
class SavingNotifier : public Notifier<S> {
 public:
  using Notifier<S>::Notifier;

 protected:
  /// Sets `saving` on the state until it goes; it then clears it on the
  /// state current at that moment, however the save ended.
  class SavingGuard {
   public:
    explicit SavingGuard(SavingNotifier& notifier) : notifier_(&notifier) { notifier_->setSaving(true); }
    ~SavingGuard() { notifier_->setSaving(false); }
    SavingGuard(const SavingGuard&) = delete;
    SavingGuard& operator=(const SavingGuard&) = delete;

   private:
    SavingNotifier* notifier_;
  };

 private:
  void setSaving(bool saving) {
    S next = this->state();
    next.saving = saving;
    this->setState(next);
  }
};

}  // namespace tarvex
