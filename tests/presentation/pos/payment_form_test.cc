// SPDX-License-Identifier: MIT
#include "presentation/pos/payment_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

// Drives the checkout's payment form as a cashier would and compares what it offers, shows and
// sends. The form tests build a PaymentForm on a total, hand it currencies and methods, enter an
// amount or a reference, then read the change, the two confirm flags and the PaymentConfirmation.
// The form holds all that state, so each step has to come before the reads that depend on it.
PaymentMethodModel paymentMethod(std::string id, std::string label, bool active = true, bool evidence = false,
                                 bool builtIn = false) {
  return PaymentMethodModel{.id = std::move(id),
                            .label = std::move(label),
                            .requiresEvidence = evidence,
                            .isBuiltIn = builtIn,
                            .active = active};
}

CurrencyViewModel paymentCurrency(std::string id, std::string code, double rate, bool isBase) {
  return CurrencyViewModel{.id = id, .code = code, .name = code + " name", .exchangeRate = rate, .symbol = code + "$",
                           .isBase = isBase};
}

// Keeps order and repeats, so one comparison checks which methods are offered, how often and in
// what place.
std::vector<std::string> methodIdsOf(const std::vector<PaymentMethodModel>& methods) {
  std::vector<std::string> ids;
  for (const auto& m : methods) ids.push_back(m.id);
  return ids;
}

// Labels are compared without outer blanks or letter case, and the first active method to carry
// one wins: "  efectivo x " repeats "Efectivo X", so b is dropped and a, c remain.
TEST(PaymentFormMethods, OfferedMethodsDropRepeatsAndEndWithTheHouseAccount) {
  struct Case {
    const char* name;
    std::vector<PaymentMethodModel> all;
    std::vector<std::string> offered;
  };
  // The house account is exempt from the active rule: an inactive h is appended, giving a, h,
  // while an active h keeps its stored place, giving h, a. Once x shows the same label, h is left
  // out.
  const std::vector<Case> cases{
      {"case and blanks repeat a label",
       {paymentMethod("a", "Efectivo X"), paymentMethod("b", "  efectivo x "), paymentMethod("c", "Tarjeta X")},
       {"a", "c"}},
      {"inactive methods are left out", {paymentMethod("a", "Uno", false), paymentMethod("b", "Dos")}, {"b"}},
      {"an inactive house account is offered last",
       {paymentMethod("h", "Cuenta casa", false), paymentMethod("a", "Uno")},
       {"a", "h"}},
      {"an active house account is offered once", {paymentMethod("h", "Cuenta casa"), paymentMethod("a", "Uno")},
       {"h", "a"}},
      {"a house account whose label is already taken is not added",
       {paymentMethod("x", "cuenta casa"), paymentMethod("h", "Cuenta casa", false)},
       {"x"}},
      // Checkout charges nothing only for the label stored as "Cuenta casa":
      // an inactive method shown as it but stored otherwise is not offered.
      {"only the stored label makes the house account", {paymentMethod("e", "House account", false, false, true)}, {}},
      {"nothing active and no house account", {paymentMethod("a", "Uno", false)}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(methodIdsOf(offeredPaymentMethods(c.all)), c.offered) << c.name;
}

// USD stands second in the list, so its selection cannot come from position. Likewise the inactive
// "off" stands before "cash" and is passed over.
TEST(PaymentFormMethods, DefaultsAreTheBaseCurrencyAndTheFirstOfferedMethod) {
  PaymentForm form(10);
  form.setCurrencies({paymentCurrency("eur", "EUR", 1.1, false), paymentCurrency("usd", "USD", 1, true)},
                     paymentCurrency("usd", "USD", 1, true));
  form.setMethods({paymentMethod("off", "Off", false), paymentMethod("cash", "Cash")});
  EXPECT_EQ(form.selectedCurrency()->id, "usd");
  EXPECT_EQ(form.selectedMethodId(), "cash");

  // Without a base the first listed currency is selected, and the base code falls back to "USD"
  // although no listed currency has it.
  PaymentForm noBase(10);
  noBase.setCurrencies({paymentCurrency("eur", "EUR", 1.1, false), paymentCurrency("ars", "ARS", 0.01, false)},
                       std::nullopt);
  EXPECT_EQ(noBase.selectedCurrency()->id, "eur");
  EXPECT_EQ(noBase.baseCode(), "USD");
}

// What is kept is the longest start made of digits, then optionally a point and at most two
// decimals. "1.2.3" stops at its second point, and ".5" keeps nothing because a digit must come
// first.
TEST(PaymentFormAmount, FilterKeepsWhatMatchesFromTheStart) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"12.345", "12.34"}, {"1.2.3", "1.2"}, {"12,5", "12"}, {"abc", ""},   {".5", ""},
      {"007", "007"},      {"10.", "10."},   {"-3", ""},     {"3 4", "3"}, {"100.00", "100.00"}};
  for (const auto& [typed, kept] : cases) EXPECT_EQ(filterPaymentAmount(typed), kept) << typed;
  EXPECT_DOUBLE_EQ(parsePaymentAmount("10.01"), 10.01);
  // The filter can leave an empty text or a trailing point, so the parser has to accept both.
  EXPECT_DOUBLE_EQ(parsePaymentAmount(""), 0);
  EXPECT_DOUBLE_EQ(parsePaymentAmount("10."), 10);
}

// Change is the amount in base units minus the total, negative while the payment is short. At a
// rate of 120, typing 10.01 pays 10.01 × 120 = 1201.2 and leaves 1.2 over a total of 1200.
TEST(PaymentFormChange, ChangeAndConfirmabilityFollowTheAmount) {
  struct Case {
    const char* name;
    double total;
    std::optional<CurrencyViewModel> currency;
    std::string amount;
    double change;
    bool canConfirm;
    double amountPaid;
  };
  const CurrencyViewModel base = paymentCurrency("usd", "USD", 1, true);
  const CurrencyViewModel peso = paymentCurrency("ars", "ARS", 120, false);
  const std::vector<Case> cases{
      {"a cent short", 100, base, "99.99", -0.01, false, 99.99},
      {"exact", 100, base, "100", 0, true, 100},
      {"change of twenty", 100, base, "120", 20, true, 120},
      {"nothing typed", 100, base, "", -100, false, 0},
      {"foreign exact", 1200, peso, "10", 0, true, 1200},
      {"foreign over", 1200, peso, "10.01", 1.2, true, 1201.2},
      {"no currency at all", 50, std::nullopt, "60", 10, true, 60},
  };
  for (const Case& c : cases) {
    PaymentForm form(c.total);
    // In the peso cases the base is not in the list, so the only listed currency is selected.
    // Without a currency the amount counts one to one: 60 against 50 leaves 10.
    if (c.currency) form.setCurrencies({*c.currency}, base);
    form.setMethods({paymentMethod("cash", "Cash")});
    form.setAmountText(c.amount);
    // The tolerance is needed because results such as 99.99 - 100 are not exact in binary floating
    // point.
    EXPECT_NEAR(form.change(), c.change, 1e-9) << c.name;
    EXPECT_EQ(form.canConfirm(), c.canConfirm) << c.name;
    EXPECT_EQ(form.confirmEnabled(), c.canConfirm) << c.name;
    EXPECT_NEAR(form.confirmation().amountPaid, c.amountPaid, 1e-9) << c.name;
  }
}

TEST(PaymentFormChange, ForeignCurrencyShowsTheTotalInItAndFillsIt) {
  PaymentForm form(1200);
  form.setCurrencies({paymentCurrency("usd", "USD", 1, true), paymentCurrency("ars", "ARS", 120, false)},
                     paymentCurrency("usd", "USD", 1, true));
  form.setMethods({paymentMethod("cash", "Cash")});
  form.selectCurrency("ars");
  EXPECT_DOUBLE_EQ(form.totalInCurrency(), 10);
  // Filling also sets the amount: 1200 / 120 = 10 is written with two decimals, and the
  // confirmation converts it back to 1200 with no change left.
  EXPECT_EQ(form.fillTotal(), "10.00");
  const PaymentConfirmation sent = form.confirmation();
  EXPECT_EQ(sent.currencyId, "ars");
  EXPECT_DOUBLE_EQ(sent.exchangeRate, 120);
  EXPECT_DOUBLE_EQ(sent.amountPaid, 1200);
  EXPECT_DOUBLE_EQ(sent.change, 0);
}

TEST(PaymentFormChange, AnAmountInTheBaseCurrencyIsNotConverted) {
  // A base currency stored with a rate other than 1 still takes the typed
  // amount as base units, as the change shown to the cashier does.
  const CurrencyViewModel oddBase = paymentCurrency("usd", "USD", 2, true);
  PaymentForm form(100);
  form.setCurrencies({oddBase}, oddBase);
  form.setMethods({paymentMethod("cash", "Cash")});
  form.setAmountText("120");
  // 120 - 100 = 20; applying the rate of 2 would pay 240 and give 140.
  EXPECT_NEAR(form.change(), 20, 1e-9);
  EXPECT_DOUBLE_EQ(form.confirmation().amountPaid, 120);
  EXPECT_DOUBLE_EQ(form.confirmation().change, 20);
}

// A method that requires evidence ignores the typed amount: 3 would be 72.5 short, yet the
// reference alone makes the payment confirmable and exactly the total is sent.
TEST(PaymentFormChange, EvidenceMethodsNeedAReferenceAndPayTheTotal) {
  PaymentForm form(75.5);
  form.setCurrencies({paymentCurrency("usd", "USD", 1, true)}, paymentCurrency("usd", "USD", 1, true));
  form.setMethods({paymentMethod("card", "Card", true, true)});
  form.setAmountText("3");
  EXPECT_TRUE(form.needsEvidence());
  EXPECT_FALSE(form.canConfirm());
  // Blanks alone do not count as a reference, but a real one is sent as typed, outer blanks
  // included.
  form.setEvidenceText("   ");
  EXPECT_FALSE(form.canConfirm());
  form.setEvidenceText(" 7781 ");
  EXPECT_TRUE(form.canConfirm());
  const PaymentConfirmation sent = form.confirmation();
  EXPECT_EQ(sent.method, "card");
  EXPECT_DOUBLE_EQ(sent.amountPaid, 75.5);
  EXPECT_DOUBLE_EQ(sent.change, 0);
  EXPECT_EQ(sent.evidence, " 7781 ");
}

TEST(PaymentFormChange, InvalidRatesAndMissingMethodsBlockConfirmation) {
  PaymentForm zero(10);
  zero.setCurrencies({paymentCurrency("bad", "BAD", 0, false)}, std::nullopt);
  EXPECT_TRUE(zero.rateInvalid());
  PaymentForm nan(10);
  nan.setCurrencies({paymentCurrency("nan", "NAN", std::nan(""), false)}, std::nullopt);
  EXPECT_FALSE(nan.rateInvalid());

  // The only method is inactive and is not the house account, so none is offered. 20 covers the
  // total of 10, which leaves the missing method as the reason for the refusal.
  PaymentForm none(10);
  none.setMethods({paymentMethod("a", "Uno", false)});
  none.setAmountText("20");
  EXPECT_FALSE(none.canConfirm());
  EXPECT_FALSE(none.confirmEnabled());

  PaymentForm busy(10);
  busy.setMethods({paymentMethod("cash", "Cash")});
  busy.setAmountText("10");
  busy.setProcessing(true);
  EXPECT_TRUE(busy.canConfirm());
  EXPECT_FALSE(busy.confirmEnabled());
  // No currency was set, so the confirmation names none and uses a rate of 1; evidence that was
  // not typed is absent, not an empty text.
  EXPECT_EQ(busy.confirmation().currencyId, std::nullopt);
  EXPECT_DOUBLE_EQ(busy.confirmation().exchangeRate, 1);
  EXPECT_EQ(busy.confirmation().evidence, std::nullopt);
}

}  // namespace
}  // namespace tarvex
