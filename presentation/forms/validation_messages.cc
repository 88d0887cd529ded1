// SPDX-License-Identifier: MIT
#include "presentation/forms/validation_messages.h"

#include "core/l10n/app_localizations.h"
#include "presentation/forms/form_validators.h"

namespace tarvex {

// Pairs validator keys with functions that build a message instead of with finished texts. Each
// call asks currentL10n again, so a stored map follows the language in force when the error is
// shown.
std::function<std::string()> maxLengthMessage(std::size_t limit) {
  return [limit] { return currentL10n()->validationMaxLength(static_cast<std::int64_t>(limit)); };
}

ValidationMessages defaultTextInputMessages() {
  return {
      {Validators::requiredKey, [] { return std::string(currentL10n()->validationRequired()); }},
      {Validators::mustMatchKey, [] { return std::string(currentL10n()->sLasContrasenasNoCoinciden()); }},
      {Validators::maxLengthKey, maxLengthMessage(Validators::kTextColumnMaxLength)},
  };
}

ValidationMessages defaultNumberInputMessages() {
  return {
      {Validators::requiredKey, [] { return std::string(currentL10n()->validationRequired()); }},
      {Validators::minKey, [] { return std::string(currentL10n()->validationMinZero()); }},
  };
}

std::optional<std::string> fieldErrorText(const ValidationMessages& messages, const std::optional<std::string>& firstError,
                                          bool touched) {
  if (!touched || !firstError)
    return std::nullopt;
  auto found = messages.find(*firstError);
  // An entry holding an empty function also falls back to the key, since calling it would throw.
  if (found == messages.end() || !found->second)
    return *firstError;
  return found->second();
}

}  // namespace tarvex
