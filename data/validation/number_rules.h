// SPDX-License-Identifier: MIT
#pragma once
// The money and quantity fields every write checks below the screens,
// whoever asked for it (this device's screens, another terminal's command):
// a value that is not a finite number, or lies outside its field's range, is
// refused with the field's own refusal before anything is stored.
//
// No field takes more than kLargestAmount: beyond it sums of a turn or a
// report would lose their cents, and a few such values add up to infinity.

namespace tarvex {

/// The largest amount, quantity or rate any field takes.
inline constexpr double kLargestAmount = 1e12;

/// @throw Refusal quantityNotPositive unless the quantity is finite and above 0.
void requirePositiveQuantity(double quantity);
/// A cart line's quantity as set: 0 takes the line away; a line never holds
/// fewer than 0 units (it would give back units it never took).
/// @throw Refusal quantityNotPositive unless it is 0 or a positive quantity.
void requireLineQuantity(double quantity);
/// @throw Refusal priceNotValid unless the price is finite and not below 0.
void requireUnitPrice(double price);
/// @throw Refusal amountNotPositive unless the amount is finite and above 0.
void requirePositiveAmount(double amount);
/// @throw Refusal amountNotANumber unless the amount is finite (it may be
/// negative: a payroll line deducts).
void requireFiniteAmount(double amount);

// The fields of a sale.

/// A discount as money taken off, or as a fixed discount's value.
/// @throw Refusal discountNotValid unless it is finite and not below 0.
void requireDiscount(double discount);
/// A discount as entered: a percentage ("percentage") is at most 100.
/// @throw Refusal discountNotValid, or discountAboveHundredPercent.
void requireDiscountValue(double value, bool percentage);
/// A total, subtotal or returned total. @throw Refusal totalNotValid unless finite and not below 0.
void requireTotal(double total);
/// A tax rate or amount. @throw Refusal taxNotValid unless finite and not below 0.
void requireTax(double tax);
/// @throw Refusal amountPaidNotValid unless finite and not below 0.
void requireAmountPaid(double amount);
/// @throw Refusal changeNotValid unless finite and not below 0.
void requireChange(double change);
/// @throw Refusal exchangeRateNotValid unless finite and above 0.
void requireExchangeRate(double rate);

}  // namespace tarvex
