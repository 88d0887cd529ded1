// SPDX-License-Identifier: MIT
#pragma once
// The currency dialog's rules: what its fields start with, what a save
// refuses, and the row it stores. The rate field shows units of the currency
// per one base unit, the inverse of the stored rate.
#include <optional>
#include <string>
#include <string_view>

#include "data/tables/currencies.h"

namespace tarvex {

class AppLocalizations;

struct CurrencyDraft {
  std::string code{};
  std::string name{};
  std::string rateText{};  ///< units per one base unit; empty reads as 1
  std::string symbol{};
};

enum class CurrencyFormError { codeRequired, codeNotThreeLetters, nameTooShort, symbolRequired, rateNotPositive };

/// Three upper-case ASCII letters.
bool isStorableCurrencyCode(std::string_view code);
/// Finite and above 0.
bool isStorableRate(double rate);

/// The first rule the draft breaks, in the dialog's order; the rate is only
/// checked for a currency that is not the base.
std::optional<CurrencyFormError> currencyFormError(const CurrencyDraft& draft, bool isBase);
std::string currencyFormErrorText(const AppLocalizations& l10n, CurrencyFormError error);

/// The rate field's first text: 1 / rate with eight decimals for a stored
/// rate above 0, else "1.0".
std::string rateFieldStart(const std::optional<Currency>& existing);

/// The row a valid draft stores: code trimmed and in capitals, name and
/// symbol trimmed, rate 1 for the base, else 1 / the typed value; an edit
/// keeps its id and base flag, a new currency gets `newId` and is no base.
Currency currencyFromDraft(const CurrencyDraft& draft, const std::optional<Currency>& existing, std::string newId);

}  // namespace tarvex
