// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/turn_details_format.h"

#include <cmath>
#include <ctime>
#include <cstdio>

#include "core/values/format_real.h"

namespace tarvex {
namespace {

// Formats the quantities and moments that the texts about shifts share. A quantity is built in two
// steps, the number first and then the symbol found for the stored unit. Both moment formats
// convert to the device's local time first, so one record can read differently in another time
// zone.
std::tm localPartsOf(DateTime moment) {
  const auto seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

}  // namespace

std::string formatTurnStock(double quantity) {
  // Infinity equals its own truncation, so without the finite check it would pass as a whole
  // number.
  const bool whole = std::isfinite(quantity) && quantity == std::trunc(quantity);
  return formatFixed(quantity, whole ? 0 : 2);
}

std::optional<std::string> turnUnitSymbol(const std::optional<std::string>& unit) {
  if (!unit) return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> kTurnUnitSymbols[] = {
      {"g", "g"}, {"kg", "kg"}, {"lb", "lb"}, {"ml", "mL"}, {"l", "L"}, {"gal", "gal"}, {"piece", "u"}};
  // The match is exact, case included: "kg" finds its symbol, "KG" does not.
  for (const auto& [name, symbol] : kTurnUnitSymbols)
    if (*unit == name) return std::string(symbol);
  return std::nullopt;
}

std::string turnQuantityText(const std::optional<std::string>& symbol, double quantity) {
  std::string text = formatTurnStock(quantity);
  if (symbol) text += " " + *symbol;
  return text;
}

std::string formatTurnMoment(DateTime moment) {
  const std::tm parts = localPartsOf(moment);
  char text[64];
  // tm_mon counts from 0, so March is 2 and prints as 3.
  std::snprintf(text, sizeof text, "%d/%d %d:%02d", parts.tm_mday, parts.tm_mon + 1, parts.tm_hour, parts.tm_min);
  return text;
}

std::string formatTurnDateTime(DateTime moment) {
  const std::tm parts = localPartsOf(moment);
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
                parts.tm_hour, parts.tm_min);
  return text;
}

}  // namespace tarvex
