// SPDX-License-Identifier: MIT
#include "presentation/auth/auth.h"

#include "core/providers/provider_container.h"
#include "core/streams/stream.h"

namespace tarvex {

struct Auth::Impl {
  explicit Impl(ProviderContainer& c) : container(c) {}
  ProviderContainer& container;
  StreamController<bool> changes = StreamController<bool>::broadcast();
};

Auth::Auth(ProviderContainer& container) : Notifier(AuthState{}), impl_(std::make_unique<Impl>(container)) {}
Auth::~Auth() = default;

Task<void> Auth::login(std::string, std::string) { co_return; }
Task<void> Auth::logout() { co_return; }
void Auth::updateUser(UserViewModel user) {
  AuthState next;
  next.user = std::move(user);
  setState(std::move(next));
}
Stream<bool> Auth::authStateChanges() const { return impl_->changes.stream(); }

}  // namespace tarvex

namespace tarvex {

const NotifierProvider<Auth> signInProvider{[](Ref& ref) { return std::make_shared<Auth>(ref.container()); },
                                            {.name = "authProvider"}};

}  // namespace tarvex
