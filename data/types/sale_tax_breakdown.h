// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tarvex {

/// @brief The tax of a sale for one tax.
struct SaleTaxBreakdownItem {
  std::string taxId;  ///< id of a taxes row, or empty
  std::string name;   ///< the tax's name as shown on tickets
  double rate = 0.0;  ///< percentage: 16 means 16 %
  double amount = 0.0;

  /// Texts equal, reals numerically (a NaN is never equal).
  bool operator==(const SaleTaxBreakdownItem&) const = default;
  std::size_t hash() const noexcept;
  /// {"taxId", "name", "rate", "amount"} in this order.
  nlohmann::ordered_json toJson() const;
  /// Absent or null texts give "", absent or null numbers 0.0.
  /// @throw std::invalid_argument for a value of another JSON type.
  static SaleTaxBreakdownItem fromJson(const nlohmann::ordered_json& json);
  std::string toString() const;
};

/// @brief The per-tax split of a sale's tax, items in the order they were added.
struct SaleTaxBreakdown {
  std::vector<SaleTaxBreakdownItem> items;

  bool operator==(const SaleTaxBreakdown&) const = default;
  std::size_t hash() const noexcept;
  /// {"items": [...]}
  nlohmann::ordered_json toJson() const;
  /// A non-array "items" gives the empty breakdown; elements that are not
  /// objects are skipped. @throw std::invalid_argument from an item.
  static SaleTaxBreakdown fromJson(const nlohmann::ordered_json& json);
  std::string toString() const;

  /// The column form: compact JSON text.
  std::string toColumnText() const;
  /// From the column: the text must parse to a JSON object.
  /// @throw nlohmann::json::exception or std::invalid_argument
  static SaleTaxBreakdown fromColumnText(const std::string& text);
};

}  // namespace tarvex
