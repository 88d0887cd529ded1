// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "features/common/currency/currency_text.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// A managed CurrencyText named `name` that opens no currency pop-up: the
/// cart's line and breakdown amounts are plain; only the total offers it.
/// Presses go past it to the widgets around (a line's swipe, its tap).
/// `text`, when given, gets the amount's own widget, whose amount may change
/// in place.
Gtk::Widget* makeCartAmountText(ProviderContainer& container, const std::string& name, double amount,
                                CurrencyText::Options options, CurrencyText** text = nullptr);

}  // namespace tarvex
