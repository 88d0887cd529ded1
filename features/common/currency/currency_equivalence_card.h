// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <vector>

#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

/// @brief What an amount in the base currency comes to in the other
/// currencies: a header with the close button, the amount with its code, and
/// one row per other currency (currencyEquivalences). At most 280 wide and
/// `maxHeight` high; everything below the card's edge scrolls, header included.
///
/// Widget names: "currency-card", "currency-card-close", "currency-card-amount",
/// "currency-card-scroll", each row "currency-row-<code>" with
/// "currency-row-amount".
class CurrencyEquivalenceCard : public Gtk::Box {
 public:
  CurrencyEquivalenceCard(double amount, const std::vector<CurrencyViewModel>& currencies, const std::string& code,
                          int maxHeight, std::function<void()> onClose);
};

/// @brief One currency of the card: its code in a small chip, its name, and
/// the converted amount at the far end.
class CurrencyRow : public Gtk::Box {
 public:
  CurrencyRow(const CurrencyViewModel& currency, double convertedAmount);
};

}  // namespace tarvex
