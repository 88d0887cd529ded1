// SPDX-License-Identifier: MIT
#pragma once
// The small texts the tabs of a shift's details share: quantities in an
// item's own unit and the short moment of a record.

#include <optional>
#include <string>
#include <string_view>

#include "data/types/date_time.h"

namespace tarvex {

/// Whole numbers without decimals (5 as "5"), others with two (2.5 as "2.50").
std::string formatTurnStock(double quantity);
/// The symbol of a stored unit name ("ml" as "mL", "piece" as "u"); none for
/// any other name.
std::optional<std::string> turnUnitSymbol(const std::optional<std::string>& unit);
/// The quantity, a blank and the symbol when there is one ("2.50 kg", "7").
std::string turnQuantityText(const std::optional<std::string>& symbol, double quantity);
/// Local day "/" month " " hour ":" minutes, only the minutes padded ("5/3 9:07").
std::string formatTurnMoment(DateTime moment);
/// Local "dd/MM/yyyy HH:mm".
std::string formatTurnDateTime(DateTime moment);

}  // namespace tarvex
