// SPDX-License-Identifier: MIT
#include "data/validation/number_rules.h"

#include <cmath>

#include "core/l10n/refusal.h"

namespace tarvex {
namespace {

// NaN fails every comparison, infinities and huge values the upper bound.
bool atLeastZero(double value) { return value >= 0 && value <= kLargestAmount; }
// Differs from atLeastZero only at 0, which is refused here; kLargestAmount itself still passes.
bool aboveZero(double value) { return value > 0 && value <= kLargestAmount; }

void require(bool holds, RefusalKind refusal) {
  if (!holds) throw Refusal(refusal);
}

}  // namespace

void requirePositiveQuantity(double quantity) { require(aboveZero(quantity), RefusalKind::quantityNotPositive); }

// NaN differs from 0, so it goes on to the positive check and is refused there, as is -1.
void requireLineQuantity(double quantity) {
  if (quantity != 0) requirePositiveQuantity(quantity);
}

void requireUnitPrice(double price) { require(atLeastZero(price), RefusalKind::priceNotValid); }

void requirePositiveAmount(double amount) { require(aboveZero(amount), RefusalKind::amountNotPositive); }

// The bound is on the magnitude, so the range is symmetric: -1e12 passes and -2e12 is refused.
void requireFiniteAmount(double amount) {
  require(std::isfinite(amount) && std::fabs(amount) <= kLargestAmount, RefusalKind::amountNotANumber);
}

void requireDiscount(double discount) { require(atLeastZero(discount), RefusalKind::discountNotValid); }

// The general check runs first, so a negative or NaN value is reported as discountNotValid even
// for a percentage. With percentage set, 100 passes and 150 is refused as above a hundred; without
// it, 150 is a plain amount and passes.
void requireDiscountValue(double value, bool percentage) {
  requireDiscount(value);
  require(!percentage || value <= 100, RefusalKind::discountAboveHundredPercent);
}

void requireTotal(double total) { require(atLeastZero(total), RefusalKind::totalNotValid); }

void requireTax(double tax) { require(atLeastZero(tax), RefusalKind::taxNotValid); }

void requireAmountPaid(double amount) { require(atLeastZero(amount), RefusalKind::amountPaidNotValid); }

void requireChange(double change) { require(atLeastZero(change), RefusalKind::changeNotValid); }

void requireExchangeRate(double rate) { require(aboveZero(rate), RefusalKind::exchangeRateNotValid); }

}  // namespace tarvex
