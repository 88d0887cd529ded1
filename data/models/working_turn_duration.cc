// SPDX-License-Identifier: MIT
#include "data/models/working_turn_duration.h"

#include <cstdint>

#include "data/models/sales_texts.h"

namespace tarvex {

std::string workingTurnDurationText(const DateTime& startTime, const std::optional<DateTime>& endTime) {
  const SalesTexts& texts = salesTexts();
  if (!endTime) {
    return texts.inProgress();
  }
  const std::int64_t micros = endTime->microsecondsSinceEpoch() - startTime.microsecondsSinceEpoch();
  // Integer division truncates toward zero, as the whole hours and minutes must.
  const std::int64_t hours = micros / (INT64_C(3600) * 1000000);
  std::int64_t minutes = (micros / (INT64_C(60) * 1000000)) % 60;
  if (minutes < 0) {
    minutes += 60;
  }
  return hours > 0 ? texts.durationHoursMinutes(hours, minutes) : texts.durationMinutes(minutes);
}

}  // namespace tarvex
