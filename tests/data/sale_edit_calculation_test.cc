// SPDX-License-Identifier: MIT
#include "data/models/sale_edit_calculation.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The amounts of an edited sale are recomputed from its lines, its own discount and the tax rates
// it had before. Each line gives a rounded gross and a rounded discount; their difference is the
// base for the sale discount, and what remains is the net on which each tax is computed and
// rounded. Most cases run through one parameterised test that compares exact cents. The remaining
// tests cover single lines, refused input, the JSON form of a line and the change due.
constexpr auto kPct = DiscountType::percentage;
constexpr auto kFixed = DiscountType::fixed;

// Without a type the line has no discount, whatever the value says.
SaleEditItemDraft line(double price, std::int64_t quantity, std::optional<DiscountType> type = std::nullopt,
                       double value = 0.0) {
  SaleEditItemDraft draft;
  draft.saleItemId = "item";
  draft.productId = "product";
  draft.quantity = quantity;
  draft.price = price;
  draft.discountType = type;
  draft.discountValue = value;
  return draft;
}

// The old amount of 99.0 is deliberately unlike the expected results: if it were carried over and
// not recomputed, the cases would fail.
SaleTaxBreakdownItem tax(double rate, const std::string& id = "tax") { return {id, "IVA", rate, 99.0}; }

TEST(SaleEditRoundCents, RoundsInBinaryFloatingPointHalvesAwayFromZero) {
  EXPECT_EQ(saleEditRoundCents(1.005), 1.0);  // 1.005 × 100 is just below 100.5
  // 0.125 × 100 is exactly 12.5 in binary, so this is a true half and goes up to 13 cents; the
  // negative twin goes to -13.
  EXPECT_EQ(saleEditRoundCents(0.125), 0.13);
  EXPECT_EQ(saleEditRoundCents(-0.125), -0.13);
  EXPECT_EQ(saleEditRoundCents(7.5), 7.5);
  EXPECT_EQ(saleEditRoundCents(0.0), 0.0);
}

// Expected discount is the sum of line discounts and sale discount. In SalePercentageOnRoundedBase
// the gross is 1.25, the line takes 0.10 and leaves 1.15; 10 percent of that rounds to 0.12,
// giving 0.22 in all. The net is 1.03, its 16 percent tax rounds to 0.16, and the total is 1.19.
struct EditCase {
  const char* name;
  std::optional<DiscountType> saleDiscountType;
  double saleDiscountValue;
  std::vector<SaleEditItemDraft> drafts;
  std::vector<double> taxRates;
  double subtotal, discount, taxAmount, total;
  std::vector<double> taxItems;
};

class SaleEditTotalsCase : public ::testing::TestWithParam<EditCase> {};

TEST_P(SaleEditTotalsCase, ComputesAmountsWithCentRoundingAtFixedPoints) {
  const EditCase& c = GetParam();
  std::vector<SaleTaxBreakdownItem> previous;
  // Numbered ids let the loop below detect taxes that were swapped or merged, since the names are
  // all alike.
  for (std::size_t i = 0; i < c.taxRates.size(); ++i) {
    previous.push_back(tax(c.taxRates[i], "tax" + std::to_string(i)));
  }
  const SaleEditTotals totals = computeSaleEditTotals(c.saleDiscountType, c.drafts, previous, c.saleDiscountValue);
  // Exact comparisons: every result is a rounded cent, so it equals the literal.
  EXPECT_EQ(totals.subtotal, c.subtotal);
  EXPECT_EQ(totals.discount, c.discount);
  EXPECT_EQ(totals.taxAmount, c.taxAmount);
  EXPECT_EQ(totals.total, c.total);
  // The sizes must match before the loop indexes the result by the expected list.
  ASSERT_EQ(totals.taxBreakdown.items.size(), c.taxItems.size());
  for (std::size_t i = 0; i < c.taxItems.size(); ++i) {
    const SaleTaxBreakdownItem& item = totals.taxBreakdown.items[i];
    EXPECT_EQ(item.amount, c.taxItems[i]) << "tax item " << i;
    EXPECT_EQ(item.taxId, "tax" + std::to_string(i));  // identity and order kept
    EXPECT_EQ(item.name, "IVA");
    EXPECT_EQ(item.rate, c.taxRates[i]);
  }
}

// The rounding cases use amounts where another order would give another cent. Two taxes of 10
// percent on 0.05 are 0.005 each and round to 0.01 twice, so 0.02; rounding their sum would give
// 0.01. Two lines of 0.335 round to 0.34 each, so 0.68 and not 0.67. Three at 0.333 make 0.999 and
// round to 1, while rounding the price first would give 0.99.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleEditTotalsCase,
    ::testing::Values(
        EditCase{"ThreeAtTwoFiftyWithSixteenPercent", {}, 0, {line(2.5, 3)}, {16}, 7.5, 0, 1.2, 8.7, {1.2}},
        EditCase{"FixedLineDiscountLimitedToGross", {}, 0, {line(10, 3, kFixed, 50)}, {16}, 30, 30, 0, 0, {0}},
        EditCase{"ZeroPercentageIsNoDiscount", {}, 0, {line(10, 1, kPct, 0)}, {}, 10, 0, 0, 10, {}},
        EditCase{"NegativePercentageIsNoDiscount", {}, 0, {line(10, 1, kPct, -5)}, {}, 10, 0, 0, 10, {}},
        EditCase{"NullTypeIgnoresValue", {}, 50, {line(10, 1, {}, 50)}, {}, 10, 0, 0, 10, {}},
        EditCase{"SaleFixedDiscountLimitedToBase", kFixed, 100, {line(20, 1)}, {16}, 20, 20, 0, 0, {0}},
        EditCase{"TwoTaxesOnTheWholeNet", {}, 0, {line(20, 1)}, {10, 5}, 20, 0, 3, 23, {2, 1}},
        EditCase{"NoDraftsWithTaxes", kPct, 10, {}, {16, 8}, 0, 0, 0, 0, {0, 0}},
        EditCase{"NoPreviousTaxesMeansNoTax", {}, 0, {line(9.99, 2)}, {}, 19.98, 0, 0, 19.98, {}},
        // Rounding order decides the cent in each of the next cases.
        EditCase{"EachTaxRoundedBeforeSumming", {}, 0, {line(0.05, 1)}, {10, 10}, 0.05, 0, 0.02, 0.07, {0.01, 0.01}},
        EditCase{"EachLinePercentageRoundedBeforeSumming", {}, 0,
                 {line(0.05, 1, kPct, 10), line(0.05, 1, kPct, 10)}, {}, 0.1, 0.02, 0, 0.08, {}},
        EditCase{"EachLineGrossRoundedBeforeSumming", {}, 0, {line(0.335, 1), line(0.335, 1)}, {}, 0.68, 0, 0,
                 0.68, {}},
        EditCase{"GrossRoundedAfterMultiplying", {}, 0, {line(0.333, 3)}, {}, 1, 0, 0, 1, {}},
        EditCase{"SalePercentageOnRoundedBase", kPct, 10, {line(1.25, 1, kFixed, 0.1)}, {16}, 1.25, 0.22, 0.16,
                 1.19, {0.16}},
        EditCase{"TaxWithoutDecimalCorrection", {}, 0, {line(6.7, 1)}, {15}, 6.7, 0, 1, 7.7, {1}},
        // Percentages are not limited: above 100 the line, net and tax go negative.
        EditCase{"PercentageAboveHundredGivesNegativeNet", {}, 0, {line(10, 1, kPct, 150)}, {16}, 10, 15, -0.8,
                 -5.8, {-0.8}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Ten percent of 0.05 is 0.005, rounded to 0.01, which leaves 0.04. A fixed discount is held
// between zero and the gross: 50 on a gross of 30 becomes 30, and -1 becomes 0.
TEST(SaleEditItemDraft, LineAmountsAreRoundedPerLine) {
  const SaleEditItemDraft pct = line(0.05, 1, kPct, 10);
  EXPECT_EQ(pct.discountAmount(), 0.01);
  EXPECT_EQ(pct.lineTotal(), 0.04);
  const SaleEditItemDraft fixed = line(10, 3, kFixed, 50);
  EXPECT_EQ(fixed.discountAmount(), 30);
  EXPECT_EQ(fixed.lineTotal(), 0);
  EXPECT_EQ(line(10, 3, kFixed, -1).discountAmount(), 0);
}

TEST(SaleEditItemDraft, FixedDiscountOnNegativeGrossIsRefused) {
  // The limit 0..gross is empty: refusing beats an undefined clamp.
  EXPECT_THROW((void)line(-5, 1, kFixed, 2).discountAmount(), SaleEditInputError);
  // The same refusal must pass through the totals and not be swallowed there.
  EXPECT_THROW((void)computeSaleEditTotals({}, {line(-5, 1, kFixed, 2)}, {}, 0), SaleEditInputError);
  // Without a fixed discount a negative price is computed as it stands.
  EXPECT_EQ(computeSaleEditTotals({}, {line(-5, 1)}, {}, 0).total, -5);
}

// A line discount of 150 percent on 10 leaves a base of -5, so a fixed sale discount has no valid
// range between zero and the base.
TEST(SaleEditTotals, SaleFixedDiscountOnNegativeBaseIsRefused) {
  EXPECT_THROW((void)computeSaleEditTotals(kFixed, {line(10, 1, kPct, 150)}, {}, 1), SaleEditInputError);
  // A percentage on a negative base stays computable.
  const SaleEditTotals totals = computeSaleEditTotals(kPct, {line(10, 1, kPct, 150)}, {}, 10);
  // The line discount is 15 and 10 percent of the base of -5 is -0.5, which makes 14.5 together;
  // the total is 10 - 14.5.
  EXPECT_EQ(totals.discount, 14.5);
  EXPECT_EQ(totals.total, -4.5);
}

TEST(SaleEditItemDraft, ReadsTheSyncCommandForm) {
  const auto draft = SaleEditItemDraft::fromJson(nlohmann::ordered_json::parse(
      R"({"saleItemId": null, "productId": "p1", "quantity": 2.9, "price": 3, "discountType": "fixed"})"));
  EXPECT_EQ(draft.saleItemId, std::nullopt);
  EXPECT_EQ(draft.productId, "p1");
  EXPECT_EQ(draft.quantity, 2);  // truncated
  EXPECT_EQ(draft.price, 3.0);
  EXPECT_EQ(draft.discountType, kFixed);
  EXPECT_EQ(draft.discountValue, 0.0);  // absent reads as 0

  const auto plain = SaleEditItemDraft::fromJson(nlohmann::ordered_json::parse(
      R"({"saleItemId": "s1", "quantity": 1, "price": 2.5, "discountType": null, "discountValue": 10})"));
  // A null type does not erase the value: 10 is kept in the draft, though a line without a type is
  // computed without a discount.
  EXPECT_EQ(plain.discountType, std::nullopt);
  EXPECT_EQ(plain.discountValue, 10.0);
}

// Type names must match the enum exactly, so "percent" is not taken for percentage. A missing
// price is an error and does not read as 0 the way a missing discountValue does, and a number
// given as text is not converted.
TEST(SaleEditItemDraft, RefusesAnUnknownDiscountTypeOrAMissingPrice) {
  try {
    (void)SaleEditItemDraft::fromJson(
        nlohmann::ordered_json::parse(R"({"quantity": 1, "price": 1, "discountType": "percent"})"));
    FAIL() << "an unknown discount type was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "No enum value with that name");
  }
  EXPECT_THROW((void)SaleEditItemDraft::fromJson(nlohmann::ordered_json::parse(R"({"quantity": 1})")),
               std::invalid_argument);
  EXPECT_THROW((void)SaleEditItemDraft::fromJson(nlohmann::ordered_json::parse(R"({"quantity": "1", "price": 1})")),
               std::invalid_argument);
}

TEST(SaleEditChange, IsPaidMinusTotalOnlyWhenPaidExceedsTotal) {
  // Plain subtraction of these doubles gives slightly more than 1.3, so this exact comparison also
  // requires the result to be rounded to cents.
  EXPECT_EQ(saleEditChange(10, 8.7), 1.3);
  EXPECT_EQ(saleEditChange(8.7, 8.7), 0);
  EXPECT_EQ(saleEditChange(5, 8.7), 0);
}

}  // namespace
}  // namespace tarvex
