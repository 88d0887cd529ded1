// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

class AppLocalizations;

/// A member label: its message key and the catalogue accessor of that key;
/// an empty key and no accessor where the member has no such label.
struct EnumLabel {
  std::string_view key;
  std::string_view (AppLocalizations::*text)() const = nullptr;
};

/// The label's text in the current language (currentL10n: the default
/// locale's language when the catalogue has it, else Spanish); empty without
/// an accessor.
std::string enumLabelText(const EnumLabel& label);

}  // namespace tarvex
