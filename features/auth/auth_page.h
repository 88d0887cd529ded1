// SPDX-License-Identifier: MIT
#pragma once
// The sign-in screen: a user name and a password handed to the sign-in
// state. It never navigates: it reports a sign-in (true, after the frame) or
// a failed attempt (false, with one error snackbar), and the wish to change
// mode through onBack.
#include <functional>
#include <memory>

#include "core/streams/subscription.h"
#include "features/auth/auth_card.h"

namespace tarvex {

class ProviderContainer;
class TarvexPrimaryButton;
struct AuthState;
template <class T>
class FormControl;

class AuthPage : public AuthCardPage {
 public:
  AuthPage(ProviderContainer& container, std::function<void(bool success)> onLogin, std::function<void()> onBack);
  ~AuthPage() override;

 private:
  bool canSignIn() const;
  void signIn();
  void refresh();
  void onAuthState(const AuthState& state);

  ProviderContainer& container_;
  std::function<void(bool)> onLogin_;
  std::shared_ptr<FormControl<std::string>> user_;
  std::shared_ptr<FormControl<std::string>> password_;
  TarvexPrimaryButton* submit_ = nullptr;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
