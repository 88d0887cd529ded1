// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/enums/enum_support.h"
#include "data/types/bytes.h"
#include "data/types/date_time.h"

namespace tarvex {

/// @brief The text of one field value inside a row's or value set's text form.
///
/// Diagnostics only: texts as they are (no quotes), null as "null", reals in
/// their shortest round-trip form with ".0" on whole numbers, enumeration
/// members as "UserRole.admin", byte lists as "[1, 2]".
std::string valueText(std::string_view value);
std::string valueText(std::int64_t value);
std::string valueText(double value);
std::string valueText(bool value);
std::string valueText(const DateTime& value);
std::string valueText(const Bytes& value);
std::string valueText(const std::vector<Bytes>& images);

template <class E>
  requires std::is_enum_v<E>
std::string valueText(E member) {
  return enumToString(member);
}

template <class T>
std::string valueText(const std::optional<T>& value) {
  return value ? valueText(*value) : std::string("null");
}

/// Shortest decimal that reads back as the same double, ".0" added to whole
/// numbers; exponent form below 1e-6 and from 1e21 on ("1e-7", "1.5e+22");
/// "NaN", "Infinity", "-Infinity"; negative zero is "-0.0".
std::string shortestDoubleText(double value);

}  // namespace tarvex
