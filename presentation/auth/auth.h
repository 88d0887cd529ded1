// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/l10n/app_exception.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/stream.h"
#include "core/values/value_type.h"
#include "data/enums/audit_action.h"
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
  std::optional<std::string> stackTrace;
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
  Task<void> loginLocal(std::string name, std::string password);
  Task<void> loginRemote(std::string name, std::string password);
  Task<void> logAuthEvent(AuditAction action);
  void fail(AppException error);
  // Every change made by login and logout: logged, published to
  // authProvider, and on a settled state an event on authStateChanges.
  void setAuthState(AuthState next);
  void publishUser(const std::optional<UserViewModel>& user);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The role named by `text`; cashier when absent or naming no role.
UserRole parseUserRole(const std::optional<std::string>& text);
/// The user of a server's sign-in answer: modules naming no module are
/// dropped; absent lists are empty, an absent name is empty; no avatar.
/// @throw when "id" is not text.
UserViewModel userFromSignInAnswer(const Json& user);

/// Lives for the whole process.
extern const NotifierProvider<Auth> signInProvider;

}  // namespace tarvex
