// SPDX-License-Identifier: MIT
#include "presentation/customers/customer_discount_rules.h"

#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/trim.h"
#include "presentation/forms/number_input_rules.h"

namespace tarvex {
namespace {

// Turns the discount field's text into a number and back, with one parser and one rounding to
// cents for both directions. The error check judges the rounded value, the same one
// discountToStore returns, so a text that passes is stored as it was judged. Text that does not
// parse is an error to the check but 0 to the store.
std::optional<double> parsedDiscount(std::string_view text) {
  const std::string trimmed = trimWhiteSpace(text);
  if (trimmed.empty() || trimmed == ".") return std::nullopt;
  return parseNumberInput(trimmed);
}

double toCents(double value) { return std::round(value * 100) / 100; }

}  // namespace

std::string discountFieldStart(std::optional<double> stored) {
  // The negated comparison also sends NaN to the empty text.
  if (!stored || !(*stored > 0)) return {};
  return formatNumberInput(toCents(*stored), 2);
}

double discountToStore(std::string_view text) { return toCents(parsedDiscount(text).value_or(0)); }

std::optional<std::string> discountFieldError(const AppLocalizations& l10n, CustomerDiscountKind kind,
                                              std::string_view text) {
  const std::optional<double> value = parsedDiscount(text);
  // Rounding comes before the comparison: 0.004 becomes 0 and is refused.
  if (!value || !std::isfinite(*value) || !(toCents(*value) > 0)) return std::string(l10n.sIngreseUnValorValido());
  // 100.004 rounds to 100 and passes, 100.01 does not; a fixed discount has no upper bound.
  if (kind == CustomerDiscountKind::percentage && toCents(*value) > 100)
    return std::string(l10n.sElPorcentajeNoPuedeSuperar100());
  return std::nullopt;
}

bool customerNameMatches(std::string_view name, std::string_view query) {
  return TextNormalizer::fuzzyContains(name, query);
}

}  // namespace tarvex
