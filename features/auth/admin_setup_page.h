// SPDX-License-Identifier: MIT
#pragma once
// The first administrator's set-up on a server without one: a name and a
// password typed twice. It never navigates: it reports the creation (true)
// or its failure (false, with one error snackbar), and, when given, the wish
// to change mode through onBack (without it there is no way back).
#include <functional>
#include <memory>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "features/auth/auth_card.h"

namespace tarvex {

class AdminSetupNotifier;
class ProviderContainer;
class TarvexPrimaryButton;
struct AdminSetupState;
template <class T>
class FormControl;

class AdminSetupPage : public AuthCardPage {
 public:
  AdminSetupPage(ProviderContainer& container, std::function<void(bool ok)> onSetup,
                 std::function<void()> onBack = {});
  ~AdminSetupPage() override;

 private:
  bool formValid() const;
  void submit();
  void refresh();
  void onState(const AdminSetupState& state);

  std::function<void(bool)> onSetup_;
  std::shared_ptr<AdminSetupNotifier> setup_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormControl<std::string>> password_;
  std::shared_ptr<FormControl<std::string>> confirmation_;
  TarvexPrimaryButton* submit_ = nullptr;
  bool sawFirstState_ = false;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;  // last: a creation in flight ends before the rest goes
};

}  // namespace tarvex
