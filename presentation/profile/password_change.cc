// SPDX-License-Identifier: MIT
#include "presentation/profile/password_change.h"

#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "repositories/users/user_providers.h"

namespace tarvex {

// Checks typed passwords and hands accepted ones to the providers that change them. The two change
// functions do not repeat the checks, so a caller runs the matching check first and shows the
// problem's text if there is one. One's own texts are compared untouched, so a single space counts
// as given, while another user's are trimmed before any test. A failed change reaches the caller
// through the awaited task.
PasswordInputProblem checkOwnPasswordInput(const std::string& current, const std::string& next,
                                           const std::string& confirmation) {
  if (current.empty() || next.empty() || confirmation.empty()) return PasswordInputProblem::empty;
  if (next != confirmation) return PasswordInputProblem::mismatch;
  return PasswordInputProblem::none;
}

// The returned password is the very text that was tested, so pass it on rather than the raw field:
// " abc " confirmed by "abc" is accepted as "abc".
OtherPasswordInput checkOtherPasswordInput(const std::string& next, const std::string& confirmation) {
  OtherPasswordInput input{.problem = PasswordInputProblem::none, .password = trimWhiteSpace(next)};
  // Emptiness is tested before the comparison, since two blank texts trim to equal strings and
  // would otherwise pass as confirmed.
  if (input.password.empty())
    input.problem = PasswordInputProblem::empty;
  else if (input.password != trimWhiteSpace(confirmation))
    input.problem = PasswordInputProblem::mismatch;
  return input;
}

std::optional<std::string> passwordInputProblemText(PasswordInputProblem problem, bool ownPassword) {
  // The holder stays in scope for as long as the reference taken from it is used.
  const auto l10nHolder = currentL10n();
  const AppLocalizations& l10n = *l10nHolder;
  switch (problem) {
    case PasswordInputProblem::none: return std::nullopt;
    case PasswordInputProblem::empty:
      return std::string(ownPassword ? l10n.sTodosLosCamposSonObligatorios() : l10n.sLaContrasenaNoPuedeEstarVacia());
    case PasswordInputProblem::mismatch: return std::string(l10n.sLasContrasenasNoCoinciden());
  }
  return std::nullopt;
}

// The strings are taken by value so the coroutine owns them, then moved into the provider's
// arguments; the container is only referenced and must outlive the task.
Task<void> changeOwnPassword(ProviderContainer& container, std::string userId, std::string current, std::string next) {
  auto change = firstResult(container, changeOwnPasswordProvider(ChangeOwnPasswordArgs{
                                           .userId = std::move(userId),
                                           .currentPassword = std::move(current),
                                           .newPassword = std::move(next)}));
  co_await std::move(change);
}

Task<void> changeOtherUsersPassword(ProviderContainer& container, std::string userId, std::string password) {
  auto change = firstResult(
      container, changePasswordProvider(ChangePasswordArgs{.userId = std::move(userId), .newPassword = std::move(password)}));
  co_await std::move(change);
}

}  // namespace tarvex
