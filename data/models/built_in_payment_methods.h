// SPDX-License-Identifier: MIT
#pragma once
// The payment methods every database has, and the house account among them:
// the one place their labels, icons and colours are written. The labels are
// stored in Spanish in every language, and the rest of the system knows the
// built-in methods by them.

#include <array>
#include <cstdint>
#include <string_view>

namespace tarvex {

/// A method seeded (built in and active) when no stored method has its label.
struct BuiltInPaymentMethod {
  std::string_view label;
  std::int64_t iconCode = 0;
  std::int64_t colorValue = 0;
  bool requiresEvidence = false;
  std::int64_t sortOrder = 0;
};

/// In seeding order.
inline constexpr std::array<BuiltInPaymentMethod, 4> kBuiltInPaymentMethods{{
    {"Efectivo", 62054, 4283215696, false, 0},
    {"Tarjeta", 61327, 4280391411, true, 1},
    {"Transferencia", 60978, 4294940672, true, 2},
    {"Cuenta casa", 58136, 4286141768, false, 3},
}};

/// The house account: the built-in method the shop's own consumption is paid
/// with, counted apart on a shift's sheets. A sale paid with the method of its
/// label is stored with total, amount paid and change 0.
inline constexpr const BuiltInPaymentMethod& kHouseAccount = kBuiltInPaymentMethods[3];

/// Whether a stored label is the house account's, exactly (case and spaces count).
constexpr bool isHouseAccountLabel(std::string_view label) { return label == kHouseAccount.label; }

}  // namespace tarvex
