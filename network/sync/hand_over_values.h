// SPDX-License-Identifier: MIT
#pragma once
// The values some stored changes are built from where no stored row says it
// all: a returned line, a cart's changed fields, a cart line's whole state.
#include <cstdint>
#include <optional>
#include <string>

#include "data/enums/send_strategy.h"

namespace tarvex {

/// One line of a return: the sale line, the units taken back (at least 1)
/// and its product, none for a line without one.
struct ReturnedLine {
  std::string saleItemId{};
  std::int64_t quantity = 0;
  std::optional<std::string> productId{};

  bool operator==(const ReturnedLine&) const = default;
};

/// What changed on an open cart. A value given is carried; with
/// `updateDiscount` (`updateCustomer`) both discount (customer) fields are
/// carried, an absent one as null: the only way to clear them.
struct CartInstanceChange {
  std::optional<bool> isActive{};
  std::optional<std::string> discountType{};
  std::optional<double> discountValue{};
  std::optional<std::string> selectedCustomerId{};
  std::optional<std::string> selectedCustomerName{};
  bool updateDiscount = false;
  bool updateCustomer = false;

  bool operator==(const CartInstanceChange&) const = default;
};

/// A cart line as it stands after a change; quantity 0 for a removed line.
struct CartLineState {
  std::string cartInstanceId{};
  std::string id{};
  std::string productId{};
  std::int64_t quantity = 0;
  std::optional<std::string> discountType{};
  double discountValue = 0.0;
  std::optional<SendStrategy> sendStrategy{};
  std::optional<std::string> dependsOnProductId{};
  std::optional<std::string> notes{};

  bool operator==(const CartLineState&) const = default;
};

}  // namespace tarvex
