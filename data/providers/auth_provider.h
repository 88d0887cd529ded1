// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "data/models/user_view_model.h"

namespace tarvex {

/// The sign-in state: the signed-in user, or none while nobody is signed in
/// (or while signing in). Sign-in and sign-out set it; repositories and the
/// write interceptor read the user's id and role from it at each write.
class AuthNotifier : public Notifier<std::optional<UserViewModel>> {
 public:
  AuthNotifier() : Notifier(std::nullopt) {}
  void setSignedInUser(std::optional<UserViewModel> user) { setState(std::move(user)); }
};

extern const NotifierProvider<AuthNotifier> authProvider;

}  // namespace tarvex
