// SPDX-License-Identifier: MIT
#pragma once
// The money and quantity fields every write checks below the screens,
// whoever asked for it (this device's screens, another terminal's command):
// a value that is not a finite number, or lies outside its field's range, is
// refused with the field's own refusal before anything is stored.

namespace tarvex {

/// @throw Refusal quantityNotPositive unless the quantity is finite and above 0.
void requirePositiveQuantity(double quantity);
/// @throw Refusal priceNotValid unless the price is finite and not below 0.
void requireUnitPrice(double price);
/// @throw Refusal amountNotPositive unless the amount is finite and above 0.
void requirePositiveAmount(double amount);
/// @throw Refusal amountNotANumber unless the amount is finite (it may be
/// negative: a payroll line deducts).
void requireFiniteAmount(double amount);

}  // namespace tarvex
