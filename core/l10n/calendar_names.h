// SPDX-License-Identifier: MIT
#pragma once
// Day and month names in a language's own words (ICU), capitalised as the
// start of a label.
#include <string>
#include <string_view>

namespace tarvex {

/// The abbreviated name of weekday 1 (Monday) … 7 (Sunday).
std::string weekdayShortName(int weekday, std::string_view localeName);

/// The abbreviated name of month 1 (January) … 12 (December), as it stands
/// alone (not inside a date).
std::string monthShortName(int month, std::string_view localeName);

}  // namespace tarvex
