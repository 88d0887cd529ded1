// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/l10n/app_exception.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/stream.h"
#include "data/models/user_view_model.h"

namespace tarvex {

class ProviderContainer;

/// The sign-in state: signed out (no user), signed in (a user), an attempt in
/// progress (loading) or a failed one (error). A loading or error state keeps
/// the user held before it.
struct AuthState {
  enum class Kind { data, loading, error };
  Kind kind = Kind::data;
  std::optional<UserViewModel> user;
  std::optional<AppException> error;
  bool signedIn() const { return kind == Kind::data && user.has_value(); }
};

/// @brief Who is signed in on this device, and the only writer of it: the held
/// user is also published to data's authProvider, which repositories and the
/// audit service read.
class Auth : public Notifier<AuthState> {
 public:
  explicit Auth(ProviderContainer& container);
  ~Auth() override;

  /// Never throws: the outcome is the new state.
  Task<void> login(std::string user, std::string password);
  Task<void> logout();
  /// The signed-in user's own record changed (a new avatar): no event.
  void updateUser(UserViewModel user);
  /// true on every sign-in, false on every sign-out.
  Stream<bool> authStateChanges() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Lives for the whole process.
extern const NotifierProvider<Auth> signInProvider;

}  // namespace tarvex
