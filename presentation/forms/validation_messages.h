// SPDX-License-Identifier: MIT
#pragma once
// The texts form fields show for a control's first error, by validator key.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarvex {

using ValidationMessages = std::map<std::string, std::function<std::string()>>;

/// required → validationRequired, mustMatch → sLasContrasenasNoCoinciden,
/// maxLength → validationMaxLength naming the text column's limit.
ValidationMessages defaultTextInputMessages();
/// The maxLength message naming `limit`.
std::function<std::string()> maxLengthMessage(std::size_t limit);
/// required → validationRequired, min → validationMinZero.
ValidationMessages defaultNumberInputMessages();

/// The text a field shows under it: the first error's message once the
/// control is touched; a key without a message shows as itself.
std::optional<std::string> fieldErrorText(const ValidationMessages& messages, const std::optional<std::string>& firstError,
                                          bool touched);

}  // namespace tarvex
