// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/errors/unsupported_operation.h"

namespace tarvex {

/// @brief Names of an enumeration's members, in declaration order.
///
/// Each enumeration header (generated from data/enums/<name>.json, see
/// data/enums/README.md) specializes it with `typeName` and `names`; a
/// member is stored, sent and compared under its name exactly ("in_",
/// "return_", "final_"), which may differ from the C++ identifier only where
/// the name is a C++ keyword (`AuditAction::delete_` is stored "delete").
template <class E>
struct EnumTraits;

/// The message for a stored name that names no member.
inline constexpr std::string_view kNoEnumValueMessage = "No enum value with that name";

template <class E>
constexpr std::size_t enumCount() {
  return EnumTraits<E>::names.size();
}

template <class E>
constexpr std::string_view enumName(E member) {
  return EnumTraits<E>::names[static_cast<std::size_t>(member)];
}

template <class E>
constexpr std::size_t enumIndex(E member) {
  return static_cast<std::size_t>(member);
}

/// All members in declaration order.
template <class E>
constexpr std::array<E, EnumTraits<E>::names.size()> enumValues() {
  std::array<E, EnumTraits<E>::names.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
  return values;
}

/// The member with exactly that name (case included), or nullopt.
template <class E>
constexpr std::optional<E> enumByName(std::string_view name) {
  const auto& names = EnumTraits<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

/// The two texts are equal once their ASCII letters are lower-cased.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

/// The first member, in declaration order, whose name equals the text in any
/// ASCII case, or nullopt.
template <class E>
constexpr std::optional<E> enumByNameIgnoringAsciiCase(std::string_view name) {
  // No two names differ in case alone (the generator refuses them): a name
  // written as declared is that member, found without folding every name.
  if (std::optional<E> exact = enumByName<E>(name)) return exact;
  const auto& names = EnumTraits<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (equalsIgnoringAsciiCase(names[i], name)) return static_cast<E>(i);
  }
  return std::nullopt;
}

/// The read of a table column or a row-JSON value: exact name or failure.
/// @throw std::invalid_argument "No enum value with that name"
template <class E>
E enumFromName(std::string_view name) {
  if (auto member = enumByName<E>(name)) return *member;
  throw std::invalid_argument(std::string(kNoEnumValueMessage));
}

/// The same, in the form the hand-written value types find by ADL
/// (core/values/value_type.h).
template <class E>
  requires requires { EnumTraits<E>::names; }
E enumFromName(std::string_view name, E*) {
  return enumFromName<E>(name);
}

/// The text form: "AuditAction.return_".
template <class E>
std::string enumToString(E member) {
  std::string text(EnumTraits<E>::typeName);
  text += '.';
  text += enumName(member);
  return text;
}

}  // namespace tarvex
