// SPDX-License-Identifier: MIT
#include "data/models/working_turn_duration.h"

#include <cstdint>

#include "core/l10n/app_localizations.h"

namespace tarvex {

std::string workingTurnDurationText(const DateTime& startTime, const std::optional<DateTime>& endTime) {
  const auto l10n = currentL10n();
  if (!endTime) {
    return std::string(l10n->sEnCurso());
  }
  const std::int64_t micros = endTime->microsecondsSinceEpoch() - startTime.microsecondsSinceEpoch();
  // Integer division truncates toward zero, as the whole hours and minutes must.
  const std::int64_t hours = micros / (INT64_C(3600) * 1000000);
  std::int64_t minutes = (micros / (INT64_C(60) * 1000000)) % 60;
  if (minutes < 0) {
    minutes += 60;
  }
  return hours > 0 ? l10n->sDuracionHm(hours, minutes) : l10n->sDuracionMin(minutes);
}

}  // namespace tarvex
