// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// The one sign-out confirmation's texts: with an open turn it says the turn
/// stays open (signing out never closes it).
struct SignOutQuestion {
  std::string title;
  std::string message;
  bool operator==(const SignOutQuestion&) const = default;
};
SignOutQuestion signOutQuestion(bool turnOpen);

}  // namespace tarvex
