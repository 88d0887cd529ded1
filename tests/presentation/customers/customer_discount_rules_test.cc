// SPDX-License-Identifier: MIT
#include "presentation/customers/customer_discount_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Checks the text rules of a customer's default discount and the name search of the customer list.
// A stored number becomes field text through discountFieldStart and returns through
// discountToStore, so opening and saving a dialog must give back the same double. Validation works
// on the same text and depends on the kind of discount.
TEST(CustomerDiscountRulesTest, AStoredDiscountSurvivesOpeningAndSavingTheDialog) {
  for (double stored : {12.34, 15.0, 0.05, 99.99, 250.0}) {
    const std::string shown = discountFieldStart(stored);
    EXPECT_EQ(discountToStore(shown), stored) << shown;
  }
  EXPECT_EQ(discountFieldStart(12.34), "12.34");
  EXPECT_EQ(discountFieldStart(15), "15");
  EXPECT_EQ(discountFieldStart(std::nullopt), "");
  // Zero and no discount both show an empty field, and an empty field stores 0 again.
  EXPECT_EQ(discountFieldStart(0), "");
  // What is typed is kept to cents.
  EXPECT_EQ(discountToStore("12.345"), 12.35);
  EXPECT_EQ(discountToStore(""), 0);
  EXPECT_EQ(discountToStore("."), 0);
}

TEST(CustomerDiscountRulesTest, TheValueMustBeAboveZeroAndAPercentageAtMost100) {
  const auto l10n = lookupAppLocalizations(Locale("en"));
  const std::string invalid(l10n->sIngreseUnValorValido());
  const std::string over(l10n->sElPorcentajeNoPuedeSuperar100());
  using K = CustomerDiscountKind;
  struct Case {
    K kind;
    const char* text;
    std::optional<std::string> error;
  };
  // A fixed amount has no upper limit, so 250 passes, while 100.5 percent does not. 0.001 comes to
  // zero once kept to cents and is refused like 0.
  const std::vector<Case> cases = {
      {K::percentage, "100", std::nullopt}, {K::percentage, "100.5", over}, {K::fixed, "250", std::nullopt},
      {K::fixed, "0", invalid},             {K::percentage, "", invalid},   {K::percentage, ".", invalid},
      {K::fixed, "0.001", invalid},         {K::percentage, "12.5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(discountFieldError(*l10n, c.kind, c.text), c.error) << c.text;
}

TEST(CustomerSearchTest, NamesMatchWithoutAccentsOrCase) {
  struct Person {
    std::string name;
  };
  const std::vector<Person> people = {{"José"}, {"Mariana"}, {"Luis"}};
  // Collects the names in the order the search returns them, so the comparisons below also check
  // that the list order is kept.
  auto names = [&](std::string_view query) {
    std::vector<std::string> out;
    for (const Person& p : customersMatching(people, query)) out.push_back(p.name);
    return out;
  };
  EXPECT_EQ(names("jose"), std::vector<std::string>{"José"});
  EXPECT_EQ(names("ANA"), std::vector<std::string>{"Mariana"});
  EXPECT_EQ(names(""), (std::vector<std::string>{"José", "Mariana", "Luis"}));
  EXPECT_TRUE(names("zzz").empty());
}

}  // namespace
}  // namespace tarvex
