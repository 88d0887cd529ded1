// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "core/l10n/refusal.h"

namespace tarvex {

/// The reason of a protected edit or delete, trimmed of blanks.
/// @throw Refusal reasonRequired ("Motivo obligatorio") when nothing is left.
inline std::string requiredReason(std::string_view reason) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const std::size_t first = reason.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) throw Refusal(RefusalKind::reasonRequired);
  return std::string(reason.substr(first, reason.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace tarvex
