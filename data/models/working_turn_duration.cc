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
  const std::int64_t start = startTime.microsecondsSinceEpoch();
  const std::int64_t end = endTime->microsecondsSinceEpoch();
  // The size of the span, exact even where end - start would overflow.
  const bool negative = end < start;
  const std::uint64_t micros = negative ? static_cast<std::uint64_t>(start) - static_cast<std::uint64_t>(end)
                                        : static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start);
  // Whole hours and minutes, truncated toward zero.
  const auto hours = static_cast<std::int64_t>(micros / (UINT64_C(3600) * 1000000));
  const auto minutes = static_cast<std::int64_t>((micros / (UINT64_C(60) * 1000000)) % 60);
  // An end before the start (a clock set back, a device with a wrong clock)
  // shows the span with a minus sign on its leading number, "-1 h 30 min",
  // never as a positive duration.
  const std::int64_t sign = negative ? -1 : 1;
  return hours > 0 ? l10n->sDuracionHm(sign * hours, minutes) : l10n->sDuracionMin(sign * minutes);
}

}  // namespace tarvex
