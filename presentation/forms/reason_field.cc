// SPDX-License-Identifier: MIT
#include "presentation/forms/reason_field.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Puts the verdict of changeReasonFault into the forms its callers need: a yes or no, a display
// text, or a validator with its messages. All of them ask that one function, so they cannot
// disagree about a reason.
bool isAcceptableReason(std::string_view reason) { return changeReasonFault(reason) == ChangeReasonFault::none; }

std::optional<std::string> reasonFaultText(std::string_view reason) {
  switch (changeReasonFault(reason)) {
    case ChangeReasonFault::missing: return std::string(currentL10n()->sMotivoObligatorio());
    case ChangeReasonFault::tooLong: return std::string(currentL10n()->sMotivoDemasiadoLargo());
    case ChangeReasonFault::none: break;
  }
  return std::nullopt;
}

FormValidator<std::string> reasonFieldValidator() {
  return [](const std::optional<std::string>& value) -> std::optional<std::string> {
    // A control without a value is judged as an empty text.
    switch (changeReasonFault(value.value_or(""))) {
      case ChangeReasonFault::missing: return std::string("required");
      case ChangeReasonFault::tooLong: return std::string("tooLong");
      case ChangeReasonFault::none: break;
    }
    return std::nullopt;
  };
}

ValidationMessages reasonFieldMessages() {
  // The keys must equal those reasonFieldValidator returns, or the field would show the bare key.
  return {{"required", [] { return std::string(currentL10n()->sMotivoObligatorio()); }},
          {"tooLong", [] { return std::string(currentL10n()->sMotivoDemasiadoLargo()); }}};
}

}  // namespace tarvex
