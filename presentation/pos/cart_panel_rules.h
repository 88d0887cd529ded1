// SPDX-License-Identifier: MIT
#pragma once
// What the cart panel's header, discount editor, customer picker and footer
// show and accept, without a display: texts made from the cart's values, the
// discount field's input rule, the customer search and who may print.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/discount_type.h"
#include "data/enums/user_role.h"
#include "data/tables/customers.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

// ---- Header ---------------------------------------------------------------------------
/// The chosen customer's name when there is one, else the cart's display name.
std::string cartHeaderTitle(const CartInstanceViewModel& instance);
bool cartHasCustomer(const CartInstanceViewModel& instance);
/// A type is set and the value is above 0.
bool cartDiscountActive(const CartInstanceViewModel& instance);
/// The sum of the lines' quantities.
std::int64_t cartUnits(const CartInstanceViewModel& instance);
/// "Discount", "Discount 12.5%" or "Discount 5.00" in the current language.
std::string cartDiscountButtonLabel(const CartInstanceViewModel& instance);
/// The same for a line's own discount.
bool cartLineDiscountActive(const CartItemViewModel& line);
std::string cartLineDiscountButtonLabel(const CartItemViewModel& line);

// ---- Discount editor ----------------------------------------------------------------------
inline constexpr std::array<int, 6> kDiscountPresets{5, 10, 15, 20, 25, 50};

/// The value field's first text: the value with one decimal (".0" dropped)
/// when above 0, for either type; empty otherwise.
std::string discountEditorStartText(double value);
/// Whether the whole text may stand in the field under the type: up to 100
/// (two digits with decimals, or 100 with only zeros after the point) for a
/// percentage, digits with at most one point for an amount.
bool discountTextAccepted(DiscountType type, const std::string& text);
/// The text read as a decimal number; 0 when it is not one (empty, ".").
double discountValueOfText(const std::string& text);
/// A percentage above 100: the error shown, Apply disabled.
bool discountExceedsLimit(DiscountType type, double value);

// ---- Customer picker ----------------------------------------------------------------------
/// The customers whose lower-cased name contains the lower-cased search (not
/// trimmed); every one for an empty search.
std::vector<Customer> filterCustomersByName(const std::vector<Customer>& customers, const std::string& search);
/// 56 per customer, at most 300.
int customerListHeight(std::size_t count);
/// The name's first character upper-cased; "?" for an empty name.
std::string customerInitial(const std::string& name);

// ---- Footer -------------------------------------------------------------------------------
/// The administrator, the manager and the cashier may print a pre-sale.
bool cartPrintAllowed(std::optional<UserRole> role);
/// A tax line's label: the name, " (", the rate with one decimal (".0" dropped), ")%".
std::string cartTaxLineLabel(const std::string& name, double rate);
/// "Discount" without a share, otherwise "Discount (12.5)%"; the share is the
/// total discount over the subtotal, when both are above 0.
std::string cartFooterDiscountLabel(const CartInstanceViewModel& instance);

}  // namespace tarvex
