// SPDX-License-Identifier: MIT
#include "data/enums/enum_label.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Asks for the catalogue on each call, so a label follows a later change of language.
std::string enumLabelText(const EnumLabel& label) {
  if (label.text == nullptr) return {};
  const auto l10n = currentL10n();
  return std::string(((*l10n).*label.text)());
}

}  // namespace tarvex
