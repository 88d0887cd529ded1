// SPDX-License-Identifier: MIT
#pragma once

// The open carts as the sales screen shows them and the checkout charges
// them: immutable values, replaced whole by the cart's state holder.
//
// Every money figure is computed on each read from the lines, the discounts
// and the cart's taxes, rounded to cents at every step with the one cents
// rule (saleEditRoundCents: x × 100 rounded half away from zero in doubles,
// then / 100). A cart's amounts are computed in one place (amounts()), which
// the screens, the payment dialog and the checkout read: the checkout
// compares the total it computes once with the one the dialog showed and
// stores those same figures, so the order of the steps is part of the contract.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/discount_type.h"
#include "data/enums/send_strategy.h"
#include "data/tables/taxes.h"
#include "data/types/sale_tax_breakdown.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

/// One line of a cart.
struct CartItemViewModel {
  std::string id{};
  ProductViewModel product{};
  std::int64_t quantity = 0;
  std::optional<DiscountType> discountType{};  // none: no line discount
  double discountValue = 0;                  // a percent or an amount of money
  std::optional<SendStrategy> sendStrategy{};  // none and notSent: not sent yet
  std::optional<std::string> dependsOnProductId{};
  std::optional<std::string> notes{};

  /// Set and not notSent: the line's product was ordered from its area.
  bool isSent() const noexcept { return sendStrategy.has_value() && *sendStrategy != SendStrategy::notSent; }

  /// Unit price × quantity, rounded.
  double lineSubtotal() const;
  /// A percentage of the subtotal (rounded), or a fixed amount limited to
  /// 0…subtotal (not rounded); 0 without a type or with a value ≤ 0.
  double discountAmount() const;
  double lineTotal() const;

  bool operator==(const CartItemViewModel&) const = default;
  std::size_t hash() const noexcept;
  /// "CartItemViewModel(id: …, product: …, …)", fields in declaration order.
  std::string toString() const;
};

/// What a cart charges, each figure computed once, in the one order of steps.
struct CartAmounts {
  double subtotal = 0;     ///< the lines' subtotals
  double discount = 0;     ///< the lines' discounts and the cart's
  double taxableBase = 0;  ///< subtotal less discount
  SaleTaxBreakdown taxBreakdown{};
  double taxRate = 0;      ///< the active taxes' rates added up
  double taxAmount = 0;
  double total = 0;

  bool operator==(const CartAmounts&) const = default;
};

/// One open cart (a tab of the sales screen).
struct CartInstanceViewModel {
  std::string id{};  // empty only in a signed-out user's placeholder
  std::string name{};
  std::vector<CartItemViewModel> items{};
  bool isActive = false;
  std::optional<std::string> preSaleId{};
  std::optional<std::string> selectedCustomerId{};
  std::optional<std::string> selectedCustomerName{};
  std::optional<DiscountType> discountType{};  // the cart-wide discount; none: no discount
  double discountValue = 0;
  std::vector<Tax> activeTaxes{};

  double cartSubtotal() const;
  double itemsDiscountTotal() const;
  double subtotalAfterItemDiscounts() const;
  /// Taken after the line discounts: a percentage of the subtotal after them,
  /// or a fixed amount limited to 0…that subtotal (not rounded).
  double globalDiscountAmount() const;
  double totalDiscount() const;
  /// Every money figure of the cart at once; the getters below read it.
  CartAmounts amounts() const;
  double taxableBase() const;
  /// One item per active tax, in order, each on the same taxable base
  /// (prices are net of tax; taxes are not compounded).
  SaleTaxBreakdown taxBreakdown() const;
  double totalTaxAmount() const;
  double grandTotal() const;
  /// The stored first-cart name "Cliente 1" in the current language; any
  /// other name as typed.
  std::string displayName() const;

  bool operator==(const CartInstanceViewModel&) const = default;
  std::size_t hash() const noexcept;
  std::string toString() const;
};

/// Every open cart of the signed-in user and the one being worked on.
struct CartStateViewModel {
  std::vector<CartInstanceViewModel> instances;
  std::int64_t activeInstanceIndex = 0;

  /// The instance at activeInstanceIndex.
  /// @throw std::out_of_range when the index lies outside the list
  const CartInstanceViewModel& activeInstance() const;

  bool operator==(const CartStateViewModel&) const = default;
  std::size_t hash() const noexcept;
  std::string toString() const;
};

}  // namespace tarvex

template <>
struct std::hash<tarvex::CartItemViewModel> {
  std::size_t operator()(const tarvex::CartItemViewModel& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<tarvex::CartInstanceViewModel> {
  std::size_t operator()(const tarvex::CartInstanceViewModel& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<tarvex::CartStateViewModel> {
  std::size_t operator()(const tarvex::CartStateViewModel& v) const noexcept { return v.hash(); }
};
