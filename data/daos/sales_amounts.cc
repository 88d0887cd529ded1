// SPDX-License-Identifier: MIT
// The number rules of a sale's money and quantity fields.
#include <optional>
#include <string>

#include "data/daos/sales_dao.h"
#include "data/validation/number_rules.h"

namespace tarvex {
namespace {

// Hands the money and quantity fields of a sale or its lines to the rule functions, in a fixed
// order, so the first rule that throws ends the check. The NewSale overload judges lines, then
// header; the two companion overloads go through whenGiven, which skips absent columns. Nothing is
// changed or stored here.
bool isPercentage(const std::optional<std::string>& discountType) { return discountType == "percentage"; }

void requireBreakdown(const std::optional<SaleTaxBreakdown>& breakdown) {
  if (!breakdown) return;
  for (const SaleTaxBreakdownItem& item : breakdown->items) {
    requireTax(item.rate);
    requireTax(item.amount);
  }
}

// Passes the rule the column's value as it is, so a breakdown given as null still reaches
// requireBreakdown, which accepts it.
template <class T, class Rule>
void whenGiven(const ColumnValue<T>& value, Rule rule) {
  if (value.present()) rule(value.value());
}

}  // namespace

void SalesDao::requireSoundAmounts(const NewSale& sale) {
  for (const SaleLineInput& line : sale.items) {
    requirePositiveQuantity(static_cast<double>(line.quantity));
    requireUnitPrice(line.price);
    requireDiscount(line.discountAmount);
    // The type picks the limit: 150 is refused as a "percentage" but not held to 100 as "fixed".
    requireDiscountValue(line.discountValue, isPercentage(line.discountType));
    requireTotal(line.total);
  }
  requireTotal(sale.subtotal);
  requireDiscount(sale.discount);
  requireDiscountValue(sale.discountValue, isPercentage(sale.discountType));
  requireTax(sale.taxRate);
  requireTax(sale.taxAmount);
  requireBreakdown(sale.taxBreakdown);
  requireTotal(sale.total);
  requireAmountPaid(sale.amountPaid);
  requireChange(sale.change);
  requireExchangeRate(sale.exchangeRate);
}

void SalesDao::requireSoundAmounts(const SalesCompanion& values) {
  whenGiven(values.subtotal, requireTotal);
  whenGiven(values.discount, requireDiscount);
  // Worked out beforehand because whenGiven passes the rule one column only, while this rule
  // depends on two.
  const bool percentage = values.discountType.present() && isPercentage(values.discountType.value());
  whenGiven(values.discountValue, [&](double value) { requireDiscountValue(value, percentage); });
  whenGiven(values.taxRate, requireTax);
  whenGiven(values.taxAmount, requireTax);
  whenGiven(values.taxBreakdown, requireBreakdown);
  whenGiven(values.total, requireTotal);
  whenGiven(values.amountPaid, requireAmountPaid);
  whenGiven(values.change, requireChange);
  whenGiven(values.exchangeRate, requireExchangeRate);
  whenGiven(values.returnedTotal, requireTotal);
}

void SalesDao::requireSoundAmounts(const SaleItemsCompanion& values) {
  // The lambda only converts: the rule takes a double, the column holds an integer.
  whenGiven(values.quantity, [](std::int64_t quantity) { requirePositiveQuantity(static_cast<double>(quantity)); });
  whenGiven(values.price, requireUnitPrice);
  whenGiven(values.discountAmount, requireDiscount);
  const bool percentage = values.discountType.present() && isPercentage(values.discountType.value());
  whenGiven(values.discountValue, [&](double value) { requireDiscountValue(value, percentage); });
  whenGiven(values.total, requireTotal);
}

}  // namespace tarvex
