// SPDX-License-Identifier: MIT
#include "data/models/sale_edit_calculation.h"

#include <algorithm>
#include <cmath>

namespace tarvex {
namespace {

// A fixed discount is limited to 0..upper. An empty range cannot be clamped
// (std::clamp would be undefined), so it is refused rather than guessed.
double limitFixed(double value, double upper, const char* what) {
  if (upper < 0.0) {
    throw SaleEditInputError(std::string("A fixed discount cannot be applied to a negative ") + what);
  }
  // The limit itself is allowed: 15.00 off a 10.00 line gives 10.00, so a fixed discount can bring
  // an amount to zero but not below it.
  return std::clamp(value, 0.0, upper);
}

// A missing key and a null both read as absent, while a value of another type throws rather than
// being dropped silently.
std::optional<std::string> optionalText(const nlohmann::ordered_json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("Sale edit line: \"") + key + "\" must be a text");
  return it->get<std::string>();
}

// The fallback decides whether the field is required: with one, a missing or null value yields it;
// without one, both throw. A value of the wrong type throws in either case.
double number(const nlohmann::ordered_json& json, const char* key, std::optional<double> fallback) {
  const auto it = json.find(key);
  if ((it == json.end() || it->is_null()) && fallback) return *fallback;
  if (it == json.end() || !it->is_number()) {
    throw std::invalid_argument(std::string("Sale edit line: \"") + key + "\" must be a number");
  }
  return it->get<double>();
}

}  // namespace

double saleEditRoundCents(double x) noexcept { return std::round(x * 100.0) / 100.0; }

// The product is rounded, not the price: 3 units at 3.333 make 9.999 and so 10.00.
double SaleEditItemDraft::gross() const noexcept {
  return saleEditRoundCents(price * static_cast<double>(quantity));
}

double SaleEditItemDraft::discountAmount() const {
  // Tested before the gross is looked at, so a negative gross is refused only when a fixed
  // discount above zero is really set.
  if (!discountType || discountValue <= 0.0) {
    return 0.0;
  }
  const double g = gross();
  switch (*discountType) {
    case DiscountType::percentage:
      // Not capped at the gross: 150 % of 10.00 gives 15.00 and makes the line total negative.
      return saleEditRoundCents(g * (discountValue / 100.0));
    case DiscountType::fixed:
      return limitFixed(discountValue, g, "line amount");
  }
  return 0.0;
}

// For 3 units at 9.99 with 10 % off, the gross is 29.97, the discount 2.997 rounds to 3.00, and
// the line total is 26.97.
double SaleEditItemDraft::lineTotal() const { return saleEditRoundCents(gross() - discountAmount()); }

SaleEditItemDraft SaleEditItemDraft::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw std::invalid_argument("Sale edit line: expected an object");
  SaleEditItemDraft draft;
  draft.saleItemId = optionalText(json, "saleItemId");
  draft.productId = optionalText(json, "productId");
  const auto quantity = json.find("quantity");
  // A JSON integer is read directly, because a detour through double would lose digits above 2^53.
  // Other numbers are cut toward zero (2.7 becomes 2), and a missing or null quantity throws in
  // number().
  if (quantity != json.end() && quantity->is_number_integer()) {
    draft.quantity = quantity->get<std::int64_t>();
  } else {
    draft.quantity = static_cast<std::int64_t>(std::trunc(number(json, "quantity", std::nullopt)));
  }
  draft.price = number(json, "price", std::nullopt);
  if (const auto type = optionalText(json, "discountType")) {
    draft.discountType = enumFromName<DiscountType>(*type);
  }
  draft.discountValue = number(json, "discountValue", 0.0);
  return draft;
}

// Works down from gross to total, rounding at each step. Two units at 10.00 with 10 % off plus one
// at 5.00 give subtotal 25.00 and line discounts 2.00, so the base is 23.00. A sale-wide 10 %
// takes 2.30 more: discount 4.30, net 20.70. A 16 % tax adds 3.31, for a total of 24.01.
SaleEditTotals computeSaleEditTotals(std::optional<DiscountType> discountType,
                                     const std::vector<SaleEditItemDraft>& drafts,
                                     const std::vector<SaleTaxBreakdownItem>& previousTaxItems,
                                     double discountValue) {
  double grossSum = 0.0;
  double lineDiscountSum = 0.0;
  for (const SaleEditItemDraft& draft : drafts) {
    grossSum += draft.gross();
  }
  for (const SaleEditItemDraft& draft : drafts) {
    lineDiscountSum += draft.discountAmount();
  }
  // The addends are cents already, but adding doubles leaves small binary errors; rounding the
  // sums keeps these out of the later steps.
  const double subtotal = saleEditRoundCents(grossSum);
  const double lineDiscounts = saleEditRoundCents(lineDiscountSum);
  const double base = saleEditRoundCents(subtotal - lineDiscounts);

  double saleDiscount = 0.0;
  if (discountType && discountValue > 0.0) {
    switch (*discountType) {
      case DiscountType::fixed:
        // The limit is what the line discounts left, not the subtotal, so both discounts together
        // cannot exceed the goods' value here. A line percentage above 100 can make the base
        // negative, and then this throws.
        saleDiscount = limitFixed(discountValue, base, "sale amount");
        break;
      case DiscountType::percentage:
        saleDiscount = saleEditRoundCents(base * (discountValue / 100.0));
        break;
    }
  }
  const double discount = saleEditRoundCents(lineDiscounts + saleDiscount);
  const double net = saleEditRoundCents(subtotal - discount);

  SaleEditTotals totals;
  totals.subtotal = subtotal;
  totals.discount = discount;
  double taxSum = 0.0;
  for (const SaleTaxBreakdownItem& previous : previousTaxItems) {
    // The copy keeps the tax's other fields, rate included; only the amount is replaced, so the
    // stored amount has no influence on the result.
    SaleTaxBreakdownItem item = previous;
    // Each tax is rounded on its own, so the breakdown's amounts add up to taxAmount. Two 8 %
    // taxes on 0.80 give 0.06 each and 0.12 together, where a single 16 % would give 0.13.
    item.amount = saleEditRoundCents(net * (previous.rate / 100.0));
    taxSum += item.amount;
    totals.taxBreakdown.items.push_back(std::move(item));
  }
  totals.taxAmount = saleEditRoundCents(taxSum);
  totals.total = saleEditRoundCents(net + totals.taxAmount);
  return totals;
}

double saleEditChange(double amountPaid, double total) noexcept {
  return amountPaid > total ? saleEditRoundCents(amountPaid - total) : 0.0;
}

}  // namespace tarvex
