// SPDX-License-Identifier: MIT
#pragma once

// What the payment dialog decides without a display: the methods it offers,
// the currency it starts with, the change and whether the payment may be
// confirmed, and the figures it hands to the checkout. Every amount that
// leaves it is in the base currency, rounded to cents.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/task.h"
#include "data/models/built_in_payment_methods.h"
#include "data/models/payment_method_model.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

/// The stored label is exactly the house account's: the test the checkout
/// makes before it charges nothing, so the dialog offers the house account
/// only for the method the checkout treats as one.
bool isHouseAccountMethod(const PaymentMethodModel& method);

/// The method's display label without surrounding blanks, lower-cased: two
/// methods with the same key are offered once.
std::string paymentMethodKey(const PaymentMethodModel& method);

/// The active methods in list order, the first of each key, then the
/// house-account method (active or not) at the end when it is not already
/// offered and its key is new.
std::vector<PaymentMethodModel> offeredPaymentMethods(const std::vector<PaymentMethodModel>& all);

/// The first base currency, else the first currency, else none.
std::optional<CurrencyViewModel> defaultPaymentCurrency(const std::vector<CurrencyViewModel>& currencies);

/// The amount field's text: the digits, at most one point and at most two
/// decimals from its start (what matches ^\d+\.?\d{0,2}); anything after
/// the first character that breaks the pattern is dropped.
std::string filterPaymentAmount(std::string_view text);

/// The amount text as a number, read the same way whatever the process's
/// locale; 0 when it is not a number.
double parsePaymentAmount(std::string_view text);

/// What the dialog hands to its confirmation callback.
struct PaymentConfirmation {
  std::string method;  // the payment method's id
  double amountPaid = 0;
  double change = 0;
  std::optional<std::string> evidence;
  std::optional<std::string> currencyId;
  double exchangeRate = 1;
  bool printTicket = true;
  bool operator==(const PaymentConfirmation&) const = default;
};

/// Answers true when the payment went through (the caller then closes the
/// dialog), false to leave the dialog open for another try.
using PaymentConfirmHandler = std::function<Task<bool>(PaymentConfirmation)>;

/// The dialog's local state and its derived values, for one opening.
class PaymentForm {
 public:
  explicit PaymentForm(double total) : total_(total) {}

  // ---- What the dialog watches ------------------------------------------------------
  /// The currency list and the base currency; applies the default currency.
  void setCurrencies(std::vector<CurrencyViewModel> currencies, std::optional<CurrencyViewModel> base);
  /// Every method, active or not; applies the default method.
  void setMethods(std::vector<PaymentMethodModel> methods);

  // ---- The user's choices ---------------------------------------------------------
  /// An id that is not offered changes nothing.
  void selectMethod(const std::string& methodId);
  /// An id that is not in the list changes nothing.
  void selectCurrency(const std::string& currencyId);
  /// Filters and stores the text; gives the stored text.
  const std::string& setAmountText(std::string_view text);
  void setEvidenceText(std::string text);
  void setPrintTicket(bool print) { printTicket_ = print; }
  /// The quick fill: the total in the chosen currency with two decimals.
  const std::string& fillTotal();
  void setProcessing(bool processing) { processing_ = processing; }

  // ---- Derived values -------------------------------------------------------------------
  double total() const { return total_; }
  /// The base currency's code, "USD" without one.
  std::string baseCode() const;
  double rate() const;
  bool isBase() const;
  double totalInCurrency() const;
  /// A rate of 0 or below (a rate that is not a number passes).
  bool rateInvalid() const { return rate() <= 0; }
  const std::vector<PaymentMethodModel>& offered() const { return offered_; }
  bool needsEvidence() const;
  const std::optional<std::string>& selectedMethodId() const { return selectedMethodId_; }
  const std::optional<CurrencyViewModel>& selectedCurrency() const { return selectedCurrency_; }
  const std::vector<CurrencyViewModel>& currencies() const { return currencies_; }
  const std::string& amountText() const { return amountText_; }
  const std::string& evidenceText() const { return evidenceText_; }
  bool printTicket() const { return printTicket_; }
  bool processing() const { return processing_; }
  double change() const { return change_; }
  bool canConfirm() const { return canConfirm_; }
  /// The change section shows from a change of -0.01 up.
  bool showsChange() const { return change_ >= -0.01 - 1e-9; }
  /// The confirm button is usable.
  bool confirmEnabled() const { return canConfirm_ && !processing_ && !offered_.empty(); }

  /// The figures for the confirmation callback.
  PaymentConfirmation confirmation() const;

 private:
  void calculateChange();

  double total_;
  std::vector<CurrencyViewModel> currencies_;
  std::optional<CurrencyViewModel> base_;
  std::vector<PaymentMethodModel> offered_;
  std::optional<std::string> selectedMethodId_;
  std::optional<CurrencyViewModel> selectedCurrency_;
  std::string amountText_;
  std::string evidenceText_;
  double change_ = 0;
  bool canConfirm_ = false;
  bool processing_ = false;
  bool printTicket_ = true;
};

}  // namespace tarvex
