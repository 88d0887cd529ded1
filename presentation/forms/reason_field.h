// SPDX-License-Identifier: MIT
#pragma once
// Every field that asks the justification of a protected edit or delete
// judges it by the server's one rule (data/utils/change_reason.h): trimmed,
// not empty, at most 500 UTF-16 code units.
#include <optional>
#include <string>
#include <string_view>

#include "data/utils/change_reason.h"
#include "presentation/forms/form_control.h"
#include "presentation/forms/validation_messages.h"

namespace tarvex {

/// The cap on what a reason field takes, in characters: a reason within the
/// rule has no more characters than code units, so it never cuts one short.
inline constexpr int kReasonFieldMaxCharacters = static_cast<int>(kChangeReasonMaxLength);

bool isAcceptableReason(std::string_view reason);
/// "Motivo obligatorio" or "Motivo demasiado largo" (the server's texts, in
/// every language); none for an acceptable reason.
std::optional<std::string> reasonFaultText(std::string_view reason);
/// A reason control's validator: "required" or "tooLong", with their texts
/// in reasonFieldMessages().
FormValidator<std::string> reasonFieldValidator();
ValidationMessages reasonFieldMessages();

}  // namespace tarvex
