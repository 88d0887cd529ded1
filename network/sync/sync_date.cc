// SPDX-License-Identifier: MIT
#include "network/sync/sync_date.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarvex {

// Turns a JSON value into an optional date by testing its kinds in turn. Failure has two forms: an
// integer out of range throws std::out_of_range, while text that does not parse gives none.
std::optional<DateTime> parseSyncDate(const Json& value) {
  if (value.is_null()) return std::nullopt;
  // Milliseconds whose microseconds still fit the date-time's range.
  constexpr std::int64_t kMaxMilliseconds = std::numeric_limits<std::int64_t>::max() / 1000;
  // Tested first because is_number_integer() is true for unsigned values too: 2^63 read as a
  // signed 64-bit number would turn negative and get past the upper limit.
  if (value.is_number_unsigned()) {
    const auto ms = value.get<std::uint64_t>();
    if (ms > static_cast<std::uint64_t>(kMaxMilliseconds)) {
      throw std::out_of_range("Date out of range: " + std::to_string(ms) + " ms since the epoch");
    }
    return DateTime::fromMilliseconds(static_cast<std::int64_t>(ms));
  }
  if (value.is_number_integer()) {
    const auto ms = value.get<std::int64_t>();
    if (ms > kMaxMilliseconds || ms < -kMaxMilliseconds) {
      throw std::out_of_range("Date out of range: " + std::to_string(ms) + " ms since the epoch");
    }
    return DateTime::fromMilliseconds(ms);
  }
  if (value.is_string()) {
    try {
      return DateTime::parse(value.get<std::string>());
    } catch (const std::logic_error&) {  // invalid_argument, out_of_range
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace tarvex
