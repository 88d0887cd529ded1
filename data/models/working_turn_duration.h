// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "data/types/date_time.h"

namespace tarvex {

/// @brief The duration text of a working turn for lists and subtitles.
///
/// An open turn (no end) shows the in-progress text; its duration is never
/// taken from the clock. A closed one shows whole hours and minutes, or
/// minutes alone below one hour, in the current language. A closed turn whose
/// end lies before its start shows that span with a minus sign ("-1 h 30 min",
/// "-5 min"); less than a whole minute either way is "0 min".
std::string workingTurnDurationText(const DateTime& startTime, const std::optional<DateTime>& endTime);

}  // namespace tarvex
