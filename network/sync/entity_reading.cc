// SPDX-License-Identifier: MIT
#include "network/sync/entity_reading.h"

#include <stdexcept>
#include <string>

namespace tarvex::entity_reading {

// Applies the readings whose rule can depend on who states the data: both date functions branch on
// fromServer() and leave the parsing to shared helpers, while the number and tax readings treat
// both origins alike.
std::string_view heldKeyOf(const Json& data, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (holdsValue(data, key)) return key;
  }
  // Reached when no key holds a value: {"a", "b"} then gives "b". The list must not be empty,
  // since end() - 1 would point before it.
  return *(keys.end() - 1);
}

double presentNumber(const Json& data, std::string_view key) {
  const std::optional<double> number = numberWhenPresent(data, key);
  if (!number) throw std::invalid_argument("\"" + std::string(key) + "\" is required");
  return *number;
}

DateTime requiredDateOf(const Json& data, std::string_view key, const EntityReading& reading) {
  if (reading.fromServer()) return requiredDate(data, key);
  if (!holdsValue(data, key)) throw std::invalid_argument("\"" + std::string(key) + "\" must be a date, not null");
  return strictDate(data, key);
}

DateTime statedDateOf(const Json& data, std::string_view key, const EntityReading& reading) {
  if (reading.fromServer()) return syncDateOr(data, key, reading.now);
  return optionalStrictDate(data, key).value_or(reading.now);
}

std::optional<SaleTaxBreakdown> optionalTaxBreakdown(const Json& data, std::string_view key) {
  // Absence arrives as a null pointer, so fromJson only sees an object that was stated.
  const Json* value = optionalObject(data, key);
  if (value == nullptr) return std::nullopt;
  return SaleTaxBreakdown::fromJson(*value);
}

}  // namespace tarvex::entity_reading
