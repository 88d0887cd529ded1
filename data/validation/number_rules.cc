// SPDX-License-Identifier: MIT
#include "data/validation/number_rules.h"

#include <cmath>

#include "core/l10n/refusal.h"

namespace tarvex {

void requirePositiveQuantity(double quantity) {
  if (!(std::isfinite(quantity) && quantity > 0)) throw Refusal(RefusalKind::quantityNotPositive);
}

void requireUnitPrice(double price) {
  if (!(std::isfinite(price) && price >= 0)) throw Refusal(RefusalKind::priceNotValid);
}

void requirePositiveAmount(double amount) {
  if (!(std::isfinite(amount) && amount > 0)) throw Refusal(RefusalKind::amountNotPositive);
}

void requireFiniteAmount(double amount) {
  if (!std::isfinite(amount)) throw Refusal(RefusalKind::amountNotANumber);
}

}  // namespace tarvex
