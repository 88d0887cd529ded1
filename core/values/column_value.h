// SPDX-License-Identifier: MIT
#pragma once
// ColumnValue<T>: a field that is either absent or given.
//
// Used by value sets (only given columns are written) and by copyWith:
// absent keeps the old value, given replaces it. A nullable field is a
// ColumnValue<std::optional<T>>, where given std::nullopt clears it:
//
//   ColumnValue<std::optional<std::string>> note;      // absent
//   note = "no onions";                               // given
//   note = std::nullopt;                              // given null
#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace tarvex {

template <class T>
class ColumnValue {
 public:
  using value_type = T;

  // Absent.
  ColumnValue() = default;
  // Given. Converting, so a plain value (or std::nullopt for a nullable
  // field) can be passed where a ColumnValue is expected.
  template <class U = T>
    requires(!std::same_as<std::remove_cvref_t<U>, ColumnValue> && std::constructible_from<T, U &&>)
  ColumnValue(U&& value) : value_(std::in_place, std::forward<U>(value)) {}  // NOLINT(google-explicit-constructor)

  static ColumnValue absent() { return {}; }

  bool present() const noexcept { return value_.has_value(); }
  explicit operator bool() const noexcept { return present(); }

  // The given value; throws std::logic_error when absent.
  const T& value() const& {
    if (!value_) throw std::logic_error("ColumnValue is absent");
    return *value_;
  }
  T&& value() && {
    if (!value_) throw std::logic_error("ColumnValue is absent");
    return std::move(*value_);
  }

  // The copy-with rule: the given value, or `current` when absent.
  T valueOr(const T& current) const { return value_ ? *value_ : current; }
  // Assigns the given value to `field`; leaves it alone when absent.
  void applyTo(T& field) const {
    if (value_) field = *value_;
  }

  bool operator==(const ColumnValue&) const = default;

 private:
  std::optional<T> value_;
};

// Hash agreeing with ==: absent, and given values by their own hash.
template <class T>
std::size_t hashColumnValue(const ColumnValue<T>& column) {
  if (!column.present()) return 0x9e3779b9u;
  return std::hash<T>{}(column.value()) ^ 0x85ebca6bu;
}

}  // namespace tarvex
