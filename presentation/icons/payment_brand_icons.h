// SPDX-License-Identifier: MIT
#pragma once
// The payment-brand pictures a stored icon code can name: a negative code is
// the id of one of these entries, drawn from its SVG file.

#include <string_view>
#include <vector>

namespace tarvex {

struct PaymentBrandIconEntry {
  int id;
  std::string_view name;
  std::vector<std::string_view> keywords;
  /// "assets/icons/payment_brands/<name>.svg", relative to the source tree
  /// (the bundle's data folder holds what assets/ holds).
  std::string_view assetPath;
};

namespace PaymentBrandIcons {

/// The 20 brands in table order: ids -1 to -13, -15, -16, -17, -20, -21,
/// -22 and -24 (the ids between belong to no brand).
const std::vector<PaymentBrandIconEntry>& all();

/// The brand with that id; nullptr when none has it.
const PaymentBrandIconEntry* byId(int id);

}  // namespace PaymentBrandIcons
}  // namespace tarvex
