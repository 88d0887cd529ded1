// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/tables/payment_methods.h"

namespace tarvex {

/// @brief A payment method as the screens and the sync operations see it: the
/// row without its dates.
struct PaymentMethodModel {
  std::string id{};
  std::string label{};
  std::int64_t iconCode = 0;
  std::int64_t colorValue = 0;
  bool requiresEvidence = false;
  bool isBuiltIn = false;
  bool active = false;
  std::int64_t sortOrder = 0;

  /// The fields copyWith may replace; `id` and `isBuiltIn` never change.
  struct Changes {
    std::optional<std::string> label{};
    std::optional<std::int64_t> iconCode{};
    std::optional<std::int64_t> colorValue{};
    std::optional<bool> requiresEvidence{};
    std::optional<bool> active{};
    std::optional<std::int64_t> sortOrder{};
  };

  static PaymentMethodModel fromRow(const PaymentMethod& row);

  /// The sync payload of entity type "paymentMethod": the eight fields, in order.
  nlohmann::ordered_json toMap() const;

  PaymentMethodModel copyWith(const Changes& changes) const;

  /// The built-in methods are stored under their Spanish (or older English)
  /// labels and shown in the current language; user methods show their label.
  std::string displayLabel() const;

  bool operator==(const PaymentMethodModel&) const = default;
};

}  // namespace tarvex
