// SPDX-License-Identifier: MIT
#pragma once
// What a currency card and the screen's header say.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

/// The code as shown: "ECU" is the euro's old name and shows as "EUR".
std::string shownCurrencyCode(std::string_view code);

/// The screen's base: the first currency marked base, else the first one.
std::optional<CurrencyViewModel> screenBaseCurrency(const std::vector<CurrencyViewModel>& currencies);

/// "Euro (EUR)".
std::string currencyCardTitle(const CurrencyViewModel& currency);

/// For a secondary currency: "1 EUR = 1.08 USD  |  1 USD = 0.9259 EUR" (rate
/// and inverse through formatRate, 0 for the inverse of a rate of 0); the base
/// code unchanged. None for the base itself (the card says it is the reference).
std::optional<std::string> currencyRateLine(const CurrencyViewModel& currency, std::string_view baseCode);

}  // namespace tarvex
