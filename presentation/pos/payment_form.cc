// SPDX-License-Identifier: MIT
#include "presentation/pos/payment_form.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <set>

#include "core/utils/text_normalizer.h"
#include "data/models/sale_edit_calculation.h"

namespace tarvex {

namespace {

// Holds the payment dialog's choices and works out from them the change and whether the payment
// may be confirmed. Setters store their value and then run calculateChange, which derives both
// results from the whole state, so methods, currencies and texts may arrive in any order. The
// typed amount is in the selected currency, while the total, the paid amount and the change are in
// the base currency. confirmation reads the same state and changes nothing.
std::string_view paymentTrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool paymentIsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isHouseAccountMethod(const PaymentMethodModel& method) { return isHouseAccountLabel(method.label); }

// Labels that differ only in letter case or surrounding blanks get the same key and count as one
// method.
std::string paymentMethodKey(const PaymentMethodModel& method) {
  return TextNormalizer::lowerCase(paymentTrimBlanks(method.displayLabel()));
}

std::vector<PaymentMethodModel> offeredPaymentMethods(const std::vector<PaymentMethodModel>& all) {
  std::vector<PaymentMethodModel> offered;
  std::set<std::string> seen;
  for (const PaymentMethodModel& method : all) {
    if (!method.active) continue;
    if (seen.insert(paymentMethodKey(method)).second) offered.push_back(method);
  }
  // The first house account method is added at the end even when it is inactive, unless its id or
  // its label is already offered. The search stops there, so further house accounts are not added
  // by this pass.
  for (const PaymentMethodModel& method : all) {
    if (!isHouseAccountMethod(method)) continue;
    bool already = false;
    for (const PaymentMethodModel& o : offered) already = already || o.id == method.id;
    if (!already && !seen.contains(paymentMethodKey(method))) offered.push_back(method);
    break;
  }
  return offered;
}

std::optional<CurrencyViewModel> defaultPaymentCurrency(const std::vector<CurrencyViewModel>& currencies) {
  for (const CurrencyViewModel& currency : currencies)
    if (currency.isBase) return currency;
  if (currencies.empty()) return std::nullopt;
  return currencies.front();
}

// Keeps the longest valid start of the text and drops the rest: "12.345" becomes "12.34", "12,5"
// becomes "12", and ".5" becomes empty because a digit must come first.
std::string filterPaymentAmount(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && paymentIsDigit(text[end])) ++end;
  if (end == 0) return {};
  if (end < text.size() && text[end] == '.') {
    ++end;
    for (int decimals = 0; decimals < 2 && end < text.size() && paymentIsDigit(text[end]); ++decimals) ++end;
  }
  return std::string(text.substr(0, end));
}

double parsePaymentAmount(std::string_view text) {
  text = paymentTrimBlanks(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12." reads as 12, while an empty text or one with trailing
  // letters gives 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

void PaymentForm::setCurrencies(std::vector<CurrencyViewModel> currencies, std::optional<CurrencyViewModel> base) {
  currencies_ = std::move(currencies);
  base_ = std::move(base);
  if (selectedCurrency_) {
    // Follow the stored row (a changed rate), keep the choice.
    for (const CurrencyViewModel& currency : currencies_)
      if (currency.id == selectedCurrency_->id) selectedCurrency_ = currency;
  } else {
    selectedCurrency_ = defaultPaymentCurrency(currencies_);
  }
  calculateChange();
}

void PaymentForm::setMethods(std::vector<PaymentMethodModel> methods) {
  offered_ = offeredPaymentMethods(methods);
  // Only the first list picks a method; a later one leaves the user's choice alone.
  if (!selectedMethodId_ && !offered_.empty()) selectedMethodId_ = offered_.front().id;
  calculateChange();
}

// An id that is not offered changes nothing.
void PaymentForm::selectMethod(const std::string& methodId) {
  for (const PaymentMethodModel& method : offered_) {
    if (method.id != methodId) continue;
    selectedMethodId_ = methodId;
    calculateChange();
    return;
  }
}

void PaymentForm::selectCurrency(const std::string& currencyId) {
  for (const CurrencyViewModel& currency : currencies_) {
    if (currency.id != currencyId) continue;
    selectedCurrency_ = currency;
    calculateChange();
    return;
  }
}

const std::string& PaymentForm::setAmountText(std::string_view text) {
  amountText_ = filterPaymentAmount(text);
  calculateChange();
  return amountText_;
}

void PaymentForm::setEvidenceText(std::string text) {
  evidenceText_ = std::move(text);
  calculateChange();
}

// Goes through setAmountText like typed text, so the change is recalculated too.
const std::string& PaymentForm::fillTotal() {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", totalInCurrency());
  return setAmountText(buffer);
}

std::string PaymentForm::baseCode() const { return base_ ? base_->code : std::string("USD"); }

double PaymentForm::rate() const { return selectedCurrency_ ? selectedCurrency_->exchangeRate : 1.0; }

bool PaymentForm::isBase() const { return selectedCurrency_ ? selectedCurrency_->isBase : true; }

// Rates are base units per unit of the currency: a total of 10 at a rate of 3 is about 3.33. A
// base currency's total is taken as it is, whatever its rate.
double PaymentForm::totalInCurrency() const { return isBase() ? total_ : total_ / rate(); }

bool PaymentForm::needsEvidence() const {
  if (!selectedMethodId_) return false;
  for (const PaymentMethodModel& method : offered_)
    if (method.id == *selectedMethodId_) return method.requiresEvidence;
  return false;
}

// Without methods nothing can be confirmed. A method that needs evidence ignores the amount and
// asks only for a text that is not blank; otherwise the amount decides.
void PaymentForm::calculateChange() {
  if (offered_.empty()) {
    canConfirm_ = false;
    return;
  }
  if (needsEvidence()) {
    change_ = 0;
    canConfirm_ = !paymentTrimBlanks(evidenceText_).empty();
    return;
  }
  double entered = parsePaymentAmount(amountText_);
  if (!isBase()) entered *= rate();
  const double paid = saleEditRoundCents(entered);
  const double difference = paid - total_;
  // Half a cent of the selected currency, in base units, absorbs the rounding of fillTotal. A
  // total of 10 at a rate of 3 fills in 3.33, worth 9.99; the missing 0.01 is within 0.015, so the
  // change is 0 and the payment can be confirmed.
  const double tolerance = rate() * 0.005;
  // A comparison with NaN is false, so without the isnan test an invalid difference would show as
  // an exact payment. A shortfall gives a negative change.
  change_ = (std::isnan(difference) || std::fabs(difference) > tolerance) ? saleEditRoundCents(difference) : 0.0;
  canConfirm_ = paid >= total_ - tolerance;
}

// With evidence the paid amount is the total itself, whatever was typed.
PaymentConfirmation PaymentForm::confirmation() const {
  const bool evidence = needsEvidence();
  const double entered = parsePaymentAmount(amountText_);
  PaymentConfirmation out;
  out.method = selectedMethodId_.value_or("");
  // An amount typed in the base currency is already in base units: only a
  // foreign currency's amount is converted.
  out.amountPaid = evidence ? total_ : saleEditRoundCents(isBase() ? entered : entered * rate());
  // A shortfall's negative change is reported as 0. For example, 20 at a rate of 3 pays 60, and a
  // total of 50 leaves a change of 10.
  out.change = evidence ? 0.0 : (change_ > 0 ? change_ : 0.0);
  if (!evidenceText_.empty()) out.evidence = evidenceText_;
  if (selectedCurrency_) out.currencyId = selectedCurrency_->id;
  out.exchangeRate = rate();
  out.printTicket = printTicket_;
  return out;
}

}  // namespace tarvex
