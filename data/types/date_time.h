// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tarvex {

/// @brief An instant to the microsecond, held either as local time or as UTC.
///
/// The holding matters for equality and for the text form only: two values of
/// the same instant, one local and one UTC, are not equal. Values read from
/// the database are local and hold whole seconds.
class DateTime {
 public:
  DateTime() = default;

  static DateTime fromMicroseconds(std::int64_t microsecondsSinceEpoch, bool isUtc = false) {
    return DateTime(microsecondsSinceEpoch, isUtc);
  }
  static DateTime fromMilliseconds(std::int64_t millisecondsSinceEpoch, bool isUtc = false) {
    return DateTime(millisecondsSinceEpoch * 1000, isUtc);
  }
  static DateTime fromSeconds(std::int64_t secondsSinceEpoch, bool isUtc = false) {
    return DateTime(secondsSinceEpoch * 1000000, isUtc);
  }
  /// The current time, held as local time.
  static DateTime now();

  std::int64_t microsecondsSinceEpoch() const noexcept { return micros_; }
  /// Floors toward negative infinity: one microsecond before the epoch is -1.
  std::int64_t millisecondsSinceEpoch() const noexcept { return floorDiv(micros_, 1000); }
  /// Whole seconds at or before the instant: the stored form of a date-time column.
  std::int64_t secondsSinceEpoch() const noexcept { return floorDiv(micros_, 1000000); }
  bool isUtc() const noexcept { return utc_; }

  DateTime toUtc() const noexcept { return DateTime(micros_, true); }
  DateTime toLocal() const noexcept { return DateTime(micros_, false); }

  bool isSameInstant(const DateTime& other) const noexcept { return micros_ == other.micros_; }
  bool operator==(const DateTime&) const = default;
  /// Agrees with ==: equal times hold the same instant.
  std::size_t hash() const noexcept { return std::hash<std::int64_t>{}(micros_); }
  auto operator<=>(const DateTime& other) const noexcept { return micros_ <=> other.micros_; }

  /// "2024-05-01 10:00:00.000" in the time it is held in, three more digits
  /// when the microseconds are not zero, "Z" when held as UTC.
  std::string toString() const;
  /// The wire form: "2024-05-01T10:00:00.000" in the time it is held in, the
  /// same extra digits and "Z" as toString(). parse() reads it back.
  std::string toIso8601() const;

  /// Parses ISO 8601 ("2024-05-01", "2024-05-01T10:00:00.000Z", "20240501 1000+0200").
  /// Text with a zone gives a UTC value, text without one a local one.
  /// @throw std::invalid_argument when the text does not parse.
  static DateTime parse(const std::string& text);

 private:
  DateTime(std::int64_t micros, bool utc) : micros_(micros), utc_(utc) {}
  static std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
  }

  std::int64_t micros_ = 0;
  bool utc_ = false;
};

}  // namespace tarvex
