// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "core/l10n/refusal.h"
#include "data/utils/change_reason.h"

namespace tarvex {

/// The reason of a protected edit or delete, trimmed as the server trims it.
/// @throw Refusal reasonRequired ("Motivo obligatorio") when nothing is left,
///   reasonTooLong ("Motivo demasiado largo") over the server's limit.
inline std::string requiredReason(std::string_view reason) {
  switch (changeReasonFault(reason)) {
    case ChangeReasonFault::missing: throw Refusal(RefusalKind::reasonRequired);
    case ChangeReasonFault::tooLong: throw Refusal(RefusalKind::reasonTooLong);
    case ChangeReasonFault::none: break;
  }
  return *trimmedChangeReason(reason);
}

}  // namespace tarvex
