// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

class AppLocalizations;

/// A member label: its message key and the catalogue accessor of that key.
struct EnumLabel {
  std::string_view key;
  std::string_view (AppLocalizations::*text)() const = nullptr;
};

/// The label's text in the current language (currentL10n: the default
/// locale's language when the catalogue has it, else Spanish).
std::string enumLabelText(const EnumLabel& label);

}  // namespace tarvex
