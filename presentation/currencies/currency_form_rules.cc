// SPDX-License-Identifier: MIT
#include "presentation/currencies/currency_form_rules.h"

#include <cmath>
#include <cstdio>

#include "core/l10n/app_localizations.h"
#include "core/utils/trim.h"
#include "core/utils/utf16_length.h"
#include "presentation/forms/number_input_rules.h"

namespace tarvex {
namespace {

// Checks what was typed in the currency dialog and turns it into the row to store.
// currencyFormError and currencyFromDraft clean the fields in the same way, so the values checked
// are the values stored. The draft must pass the check before it is converted, because the
// conversion divides by the typed rate without testing it again.
std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Blank text reads as 1, while text that is no number reads as 0, which isStorableRate then
// refuses.
double typedUnits(const std::string& rateText) {
  const std::string text = trimWhiteSpace(rateText);
  if (text.empty()) return 1;
  return parseNumberInput(text).value_or(0);
}

}  // namespace

// Lower-case letters fail here, so typed text goes through upperAscii first: " eur " becomes "EUR"
// and passes.
bool isStorableCurrencyCode(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// isfinite also turns away NaN, not just infinity.
bool isStorableRate(double rate) { return std::isfinite(rate) && rate > 0; }

std::optional<CurrencyFormError> currencyFormError(const CurrencyDraft& draft, bool isBase) {
  const std::string code = upperAscii(trimWhiteSpace(draft.code));
  if (code.empty()) return CurrencyFormError::codeRequired;
  if (!isStorableCurrencyCode(code)) return CurrencyFormError::codeNotThreeLetters;
  // The length is taken after trimming, so " A " is too short.
  if (utf16Length(trimWhiteSpace(draft.name)) < 2) return CurrencyFormError::nameTooShort;
  if (trimWhiteSpace(draft.symbol).empty()) return CurrencyFormError::symbolRequired;
  // A value so small that its inverse overflows is no rate either.
  if (!isBase) {
    const double units = typedUnits(draft.rateText);
    // The first test stops 0 before it is used as a divisor.
    if (!isStorableRate(units) || !isStorableRate(1 / units)) return CurrencyFormError::rateNotPositive;
  }
  return std::nullopt;
}

std::string currencyFormErrorText(const AppLocalizations& l10n, CurrencyFormError error) {
  switch (error) {
    case CurrencyFormError::codeRequired: return std::string(l10n.sElCodigoEsObligatorio());
    case CurrencyFormError::codeNotThreeLetters: return std::string(l10n.sElCodigoDebeTener3LetrasMayusculas());
    case CurrencyFormError::nameTooShort: return std::string(l10n.sElNombreDebeTenerAlMenos2Caracteres());
    case CurrencyFormError::symbolRequired: return std::string(l10n.sElSimboloEsObligatorio());
    case CurrencyFormError::rateNotPositive: return std::string(l10n.sLaTasaDebeSerMayorA0());
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return {};
}

std::string rateFieldStart(const std::optional<Currency>& existing) {
  // Written as a negated comparison so that NaN also falls back to "1.0"; a plain <= 0 would let
  // it through.
  if (!existing || !(existing->exchangeRate > 0)) return "1.0";
  char text[64];
  // A stored rate of 0.0025 gives "400.00000000". snprintf ends the text within the buffer even if
  // the number is longer.
  std::snprintf(text, sizeof text, "%.8f", 1 / existing->exchangeRate);
  return text;
}

Currency currencyFromDraft(const CurrencyDraft& draft, const std::optional<Currency>& existing, std::string newId) {
  Currency currency;
  currency.id = existing ? existing->id : std::move(newId);
  currency.isBase = existing ? existing->isBase : false;
  currency.code = upperAscii(trimWhiteSpace(draft.code));
  currency.name = trimWhiteSpace(draft.name);
  currency.symbol = trimWhiteSpace(draft.symbol);
  // The base is 1 whatever the rate field holds. For others the typed units are inverted: 400 is
  // stored as 0.0025.
  currency.exchangeRate = currency.isBase ? 1.0 : 1 / typedUnits(draft.rateText);
  return currency;
}

}  // namespace tarvex
