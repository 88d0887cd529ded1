// SPDX-License-Identifier: MIT
#pragma once
// The two password changes: one's own (the current password proved in the
// same operation) and an administrator's for another user.
#include <optional>
#include <string>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;

enum class PasswordInputProblem { none, empty, mismatch };

/// One's own: the texts exactly as typed; every one must be given and the
/// new one confirmed.
PasswordInputProblem checkOwnPasswordInput(const std::string& current, const std::string& next,
                                           const std::string& confirmation);

struct OtherPasswordInput {
  PasswordInputProblem problem = PasswordInputProblem::none;
  std::string password;  ///< the new password trimmed, as it is stored
};
/// Another user's: both texts trimmed; the new one must not be empty and
/// must equal the confirmation.
OtherPasswordInput checkOtherPasswordInput(const std::string& next, const std::string& confirmation);

/// The catalogue text of a problem (none for `none`); an empty input reads
/// "all fields are required" in one's own dialog and "the password cannot be
/// empty" in another user's.
std::optional<std::string> passwordInputProblemText(PasswordInputProblem problem, bool ownPassword);

/// Refusal invalidCredentials when the current password does not verify;
/// nothing is then changed.
Task<void> changeOwnPassword(ProviderContainer& container, std::string userId, std::string current,
                             std::string next);
/// Needs a signed-in administrator (Refusal unauthorized otherwise).
Task<void> changeOtherUsersPassword(ProviderContainer& container, std::string userId, std::string password);

}  // namespace tarvex
