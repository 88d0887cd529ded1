// SPDX-License-Identifier: MIT
#pragma once
// Reading the cells of computed columns (sums, counts, dates), where SQLite
// may give an integer, a real or NULL.

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "data/sqlite/sql_value.h"

namespace tarvex {

/// A number cell as a real; NULL is 0.
inline double realOrZero(const sqlite::SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  return 0.0;
}

/// A number cell as an integer (a real rounded); NULL is 0.
inline std::int64_t integerOrZero(const sqlite::SqlValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole;
  if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(std::llround(*real));
  return 0;
}

/// A text cell; NULL is the empty text.
inline std::string textOrEmpty(const sqlite::SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

}  // namespace tarvex
