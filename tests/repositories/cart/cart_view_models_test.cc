// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_view_models.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/models/sale_edit_calculation.h"

namespace tarvex {
namespace {

// Checks the money, naming, equality and text rules of the cart view models on values built in
// memory, with no database or provider. Small builders make products, lines and taxes from an id
// and a few numbers and leave the other fields at their defaults. The money tests follow amounts
// from the line subtotal through line discounts, cart discount and taxes to the grand total, and
// pin down at which steps cents are rounded. The display name depends on the default locale, which
// its test changes and then sets to "es" for whatever runs after it.
ProductViewModel cartTestProduct(const std::string& id, double price) {
  ProductViewModel product;
  product.id = id;
  product.name = "Producto " + id;
  product.unitaryPriceSell = price;
  return product;
}

// The product id is derived from the line id ("a" gives "p-a"), so lines with different ids also
// hold different products. Without the last two arguments the line has no discount.
CartItemViewModel cartTestLine(const std::string& id, double price, std::int64_t quantity,
                               std::optional<DiscountType> type = {}, double value = 0) {
  return CartItemViewModel{.id = id, .product = cartTestProduct("p-" + id, price), .quantity = quantity,
                           .discountType = type, .discountValue = value};
}

Tax cartTestTax(const std::string& id, double rate) {
  Tax tax;
  tax.id = id;
  tax.name = "Impuesto " + id;
  tax.rate = rate;
  return tax;
}

TEST(CartMoneyTest, WorkedExampleGivesEveryFigureInOrder) {
  CartInstanceViewModel cart{.id = "c1", .name = "Mesa 4"};
  // Line a: 3 x 3.35 = 10.05, and 10 % of it, 1.005, rounds to 1.01, leaving 9.04. Line b: 2 x
  // 1.999 = 3.998 rounds to 4.00. After line discounts that is 13.04, and the fixed 2.00 leaves a
  // base of 11.04.
  cart.items = {cartTestLine("a", 3.35, 3, DiscountType::percentage, 10), cartTestLine("b", 1.999, 2)};
  cart.discountType = DiscountType::fixed;
  cart.discountValue = 2.00;
  cart.activeTaxes = {cartTestTax("t10", 10), cartTestTax("t5", 5)};

  EXPECT_DOUBLE_EQ(cart.items[0].lineSubtotal(), 10.05);
  EXPECT_DOUBLE_EQ(cart.items[0].discountAmount(), 1.01);
  EXPECT_DOUBLE_EQ(cart.items[0].lineTotal(), 9.04);
  EXPECT_DOUBLE_EQ(cart.items[1].lineSubtotal(), 4.00);
  EXPECT_DOUBLE_EQ(cart.cartSubtotal(), 14.05);
  EXPECT_DOUBLE_EQ(cart.itemsDiscountTotal(), 1.01);
  EXPECT_DOUBLE_EQ(cart.subtotalAfterItemDiscounts(), 13.04);
  EXPECT_DOUBLE_EQ(cart.globalDiscountAmount(), 2.00);
  EXPECT_DOUBLE_EQ(cart.totalDiscount(), 3.01);
  EXPECT_DOUBLE_EQ(cart.taxableBase(), 11.04);
  // Both taxes apply to the same base of 11.04 and are rounded one by one: 1.104 gives 1.10 and
  // 0.552 gives 0.55, together 1.65. Rounding only their sum, 1.656, would give 1.66 and a grand
  // total one cent higher.
  const SaleTaxBreakdown taxes = cart.taxBreakdown();
  ASSERT_EQ(taxes.items.size(), 2u);
  EXPECT_EQ(taxes.items[0], (SaleTaxBreakdownItem{.taxId = "t10", .name = "Impuesto t10", .rate = 10, .amount = 1.10}));
  EXPECT_EQ(taxes.items[1], (SaleTaxBreakdownItem{.taxId = "t5", .name = "Impuesto t5", .rate = 5, .amount = 0.55}));
  EXPECT_DOUBLE_EQ(cart.totalTaxAmount(), 1.65);
  EXPECT_DOUBLE_EQ(cart.grandTotal(), 12.69);
}

TEST(CartMoneyTest, CentsRuleWorksOnTheDoubleProduct) {
  struct Case {
    double in;
    double out;
  };
  // The result depends on the stored double, not on the decimal as written. The literal 1.005 is
  // held slightly below the half cent and goes down, while 10.05 * 0.1 lands slightly above it and
  // goes up. 0.125 is exact, and such a half moves away from zero for either sign.
  for (const Case& c : std::vector<Case>{{1.005, 1.00}, {0.125, 0.13}, {-0.125, -0.13}, {0.285, 0.28},
                                         {10.05 * 0.1, 1.01}, {3.998, 4.00}}) {
    EXPECT_DOUBLE_EQ(saleEditRoundCents(c.in), c.out) << c.in;
  }
}

TEST(CartMoneyTest, LineDiscountCases) {
  struct Case {
    const char* what;
    CartItemViewModel line;
    double discount;
    double total;
  };
  // A discount stays between zero and the line's subtotal: 8 off a line of 5 takes 5, and -3 takes
  // nothing rather than adding to the price. A fixed amount keeps its fraction and only the total
  // is rounded: 10 - 1.234 = 8.766 gives 8.77.
  const std::vector<Case> cases = {
      {"fixed above the subtotal is the subtotal", cartTestLine("a", 5, 1, DiscountType::fixed, 8), 5, 0},
      {"fixed is not rounded", cartTestLine("a", 10, 1, DiscountType::fixed, 1.234), 1.234, 8.77},
      {"percentage 100 removes the line", cartTestLine("a", 2.5, 3, DiscountType::percentage, 100), 7.5, 0},
      {"value 0 gives nothing", cartTestLine("a", 4, 1, DiscountType::percentage, 0), 0, 4},
      {"negative value gives nothing", cartTestLine("a", 4, 1, DiscountType::fixed, -3), 0, 4},
      {"no type gives nothing whatever the value", cartTestLine("a", 4, 1, std::nullopt, 50), 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.line.discountAmount(), c.discount) << c.what;
    EXPECT_DOUBLE_EQ(c.line.lineTotal(), c.total) << c.what;
  }
  // The sum over the lines is rounded even though the line's own discount is not: 1.234 becomes
  // 1.23.
  CartInstanceViewModel cart{.items = {cartTestLine("a", 10, 1, DiscountType::fixed, 1.234)}};
  EXPECT_DOUBLE_EQ(cart.itemsDiscountTotal(), 1.23);
}

TEST(CartMoneyTest, GlobalDiscountCases) {
  struct Case {
    const char* what;
    std::optional<DiscountType> type;
    double value;
    double amount;
  };
  // Lines: 20.00 with 5.00 off, and 10.00: 30.00 gross, 25.00 after line discounts.
  const std::vector<Case> cases = {
      {"percentage of the subtotal after line discounts", DiscountType::percentage, 10, 2.5},
      {"percentage 100 takes all after line discounts", DiscountType::percentage, 100, 25},
      {"fixed limited to the subtotal after line discounts", DiscountType::fixed, 150, 25},
      {"fixed within range", DiscountType::fixed, 3.333, 3.333},
      {"value 0", DiscountType::fixed, 0, 0},
      {"no type", std::nullopt, 7, 0},
  };
  for (const Case& c : cases) {
    CartInstanceViewModel cart{.items = {cartTestLine("a", 10, 2, DiscountType::fixed, 5), cartTestLine("b", 10, 1)},
                               .discountType = c.type,
                               .discountValue = c.value};
    EXPECT_DOUBLE_EQ(cart.globalDiscountAmount(), c.amount) << c.what;
    // Line and cart discounts are added before rounding, and the rounded sum is then subtracted.
    // With 3.333: 5 + 3.333 = 8.333 gives 8.33, and 30 - 8.33 = 21.67.
    EXPECT_DOUBLE_EQ(cart.taxableBase(), saleEditRoundCents(30 - saleEditRoundCents(5 + c.amount))) << c.what;
  }
}

TEST(CartMoneyTest, EmptyCartHasZeroFiguresAndOneBreakdownItemPerTax) {
  // A tax keeps its breakdown item, with amount 0, even when there is nothing to tax.
  const CartInstanceViewModel cart{.activeTaxes = {cartTestTax("a", 16), cartTestTax("b", 3)}};
  EXPECT_EQ(cart.cartSubtotal(), 0);
  EXPECT_EQ(cart.totalDiscount(), 0);
  EXPECT_EQ(cart.grandTotal(), 0);
  ASSERT_EQ(cart.taxBreakdown().items.size(), 2u);
  EXPECT_EQ(cart.taxBreakdown().items[1].amount, 0);
  EXPECT_EQ(cart.totalTaxAmount(), 0);
}

TEST(CartViewModelsTest, DisplayNameLocalizesOnlyTheExactFirstCartName) {
  setDefaultLocaleName("en");
  struct Case {
    std::string stored;
    std::string shown;
  };
  // The match is exact and case-sensitive: "cliente 1" is shown as stored, and so is a cart
  // already named "Customer 1".
  for (const Case& c : std::vector<Case>{
           {"Cliente 1", "Customer 1"}, {"cliente 1", "cliente 1"}, {"Customer 1", "Customer 1"}, {"Mesa 2", "Mesa 2"}}) {
    EXPECT_EQ(CartInstanceViewModel{.name = c.stored}.displayName(), c.shown) << c.stored;
  }
  // The locale is process-wide, so it must not stay at "en" for later tests. A failed EXPECT does
  // not leave the test, so this line is still reached.
  setDefaultLocaleName("es");
}

TEST(CartViewModelsTest, EqualityHashAndTextFollowEveryFieldInOrder) {
  const CartItemViewModel a = cartTestLine("a", 1, 1);
  const CartItemViewModel b = cartTestLine("b", 2, 1);
  const CartInstanceViewModel ab{.id = "c", .items = {a, b}};
  // The same two lines in the other order make a different cart.
  const CartInstanceViewModel ba{.id = "c", .items = {b, a}};
  EXPECT_NE(ab, ba);
  EXPECT_EQ(ab, (CartInstanceViewModel{.id = "c", .items = {a, b}}));
  EXPECT_EQ(ab.hash(), (CartInstanceViewModel{.id = "c", .items = {a, b}}).hash());
  // Three values go in and two stay: the second ab is found equal to the first through hash and
  // equality.
  std::unordered_set<CartInstanceViewModel> set{ab, ba, ab};
  EXPECT_EQ(set.size(), 2u);

  CartItemViewModel changed = a;
  changed.notes = "sin hielo";
  EXPECT_NE(changed, a);
  // rfind with position 0 tests only the start of the text, so this is a prefix check.
  EXPECT_EQ(a.toString().rfind("CartItemViewModel(id: a, product: ", 0), 0u) << a.toString();
  EXPECT_NE(changed.toString().find("notes: sin hielo)"), std::string::npos) << changed.toString();

  const CartStateViewModel state{.instances = {ab, ba}, .activeInstanceIndex = 1};
  EXPECT_EQ(state.activeInstance(), ba);
  // Index 1 in a list of one cart is just past the end and throws instead of falling back to
  // another cart.
  EXPECT_THROW((CartStateViewModel{.instances = {ab}, .activeInstanceIndex = 1}.activeInstance()), std::out_of_range);
  EXPECT_EQ(state.toString().rfind("CartStateViewModel(instances: [CartInstanceViewModel(id: c", 0), 0u);
}

TEST(CartViewModelsTest, SentMeansAStrategyOtherThanNotSent) {
  CartItemViewModel line = cartTestLine("a", 1, 1);
  // The builder sets no strategy, and that counts as not sent just as an explicit notSent does.
  EXPECT_FALSE(line.isSent());
  line.sendStrategy = SendStrategy::notSent;
  EXPECT_FALSE(line.isSent());
  line.sendStrategy = SendStrategy::afterProductReady;
  EXPECT_TRUE(line.isSent());
}

}  // namespace
}  // namespace tarvex
