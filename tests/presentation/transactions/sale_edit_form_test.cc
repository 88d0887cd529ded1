// SPDX-License-Identifier: MIT
#include "presentation/transactions/sale_edit_form.h"

#include <gtest/gtest.h>

#include "core/l10n/refusal.h"

namespace tarvex {
namespace {

// The line total is worked out from price and quantity, so a line built here always agrees with
// itself.
SaleItem saleLine(std::string id, std::string product, std::int64_t quantity, double price) {
  return SaleItem{.id = std::move(id), .saleId = "sale-1", .productId = std::move(product), .quantity = quantity,
                  .price = price, .total = price * static_cast<double>(quantity)};
}

// The subtotal of 100 matches the lines most tests pair with it, 2 × 30 + 1 × 40. A rate of 0
// leaves the tax breakdown unset instead of adding a tax of 0 %. The stored method "cash" and the
// 100 paid are the starting values that later edits are measured against.
TransactionItem saleWithTax(double rate) {
  TransactionItem item;
  item.sale = Sale{.id = "sale-1-0123456789", .subtotal = 100, .total = 100, .paymentMethod = "cash", .amountPaid = 100};
  if (rate > 0) item.sale.taxBreakdown = SaleTaxBreakdown{.items = {{.taxId = "t", .name = "IVA", .rate = rate}}};
  return item;
}

// The price may be left out where a test needs the product only for its name.
ProductViewModel product(std::string id, std::string name, double price = 0) {
  ProductViewModel product;
  product.id = std::move(id);
  product.name = std::move(name);
  product.unitaryPriceSell = price;
  return product;
}

// Only the card asks for evidence, and this decides whether a typed reference is sent with the
// request.
const std::vector<PaymentMethodModel> kMethods{{.id = "cash", .label = "Efectivo"},
                                               {.id = "card", .label = "Tarjeta", .requiresEvidence = true}};

struct PreviewCase {
  const char* name;
  double taxRate;
  std::optional<DiscountType> type;
  const char* discountText;
  const char* amountPaid;
  // In the order subtotal, discount, tax, total.
  SaleEditPreview expected;
  // Empty when the amount paid equals the total, because there is then nothing to give back.
  std::optional<double> change;
};

TEST(SaleEditFormTest, PreviewsTheTotalsAsTheyWillBeStored) {
  // Tax is taken after the discount: 100 - 10 = 90, 10 % of that is 9, so the total is 99 and 1
  // comes back from 100. A fixed discount stops at the subtotal, so 250 off 100 leaves a total of
  // 0 and not a negative one.
  const PreviewCase cases[] = {
      {"no discount, no tax", 0, std::nullopt, "", "100", {100, 0, 0, 100}, std::nullopt},
      {"10 % off and 10 % tax", 10, DiscountType::percentage, "10", "100", {100, 10, 9, 99}, 1.0},
      {"fixed 15 off", 0, DiscountType::fixed, "15", "90", {100, 15, 0, 85}, 5.0},
      {"fixed above the subtotal is held at it", 0, DiscountType::fixed, "250", "0", {100, 100, 0, 0}, std::nullopt},
      {"a type without a value discounts nothing", 0, DiscountType::percentage, "  ", "100", {100, 0, 0, 100},
       std::nullopt},
      {"comma decimals", 0, DiscountType::fixed, "2,5", "100", {100, 2.5, 0, 97.5}, 2.5},
      // 33.333… of tax rounds to cents, as the sale stores it.
      {"taxes rounded to cents", 33.3333, std::nullopt, "", "200", {100, 0, 33.33, 133.33}, 66.67},
  };
  for (const PreviewCase& c : cases) {
    SaleEditForm form(saleWithTax(c.taxRate), {saleLine("l1", "p1", 2, 30), saleLine("l2", "p2", 1, 40)}, {}, false);
    form.setDiscountType(c.type);
    form.setDiscountValueText(c.discountText);
    form.setAmountPaidText(c.amountPaid);
    const std::optional<SaleEditPreview> preview = form.preview();
    // The preview is optional and is dereferenced below, so the test must stop here if there is
    // none.
    ASSERT_TRUE(preview) << c.name;
    EXPECT_DOUBLE_EQ(preview->subtotal, c.expected.subtotal) << c.name;
    EXPECT_DOUBLE_EQ(preview->discount, c.expected.discount) << c.name;
    EXPECT_DOUBLE_EQ(preview->tax, c.expected.tax) << c.name;
    EXPECT_DOUBLE_EQ(preview->total, c.expected.total) << c.name;
    EXPECT_EQ(form.change(), c.change) << c.name;
  }
}

TEST(SaleEditFormTest, SaveIsOfferedOnlyForAChangeAndNeverWhileSaving) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*edit)(SaleEditForm&);
    bool enabled;
  };
  // Two rules meet here. Stepping a quantity marks the form as changed for good, even when the
  // number returns to where it was. The amount paid is compared with its starting text, so typing
  // "100.00" again counts as no change.
  const Case cases[] = {
      {"nothing touched", [](SaleEditForm&) {}, false},
      {"a quantity up", [](SaleEditForm& f) { f.stepQuantity(0, +1); }, true},
      {"up and back down still counts", [](SaleEditForm& f) { f.stepQuantity(0, +1); f.stepQuantity(0, -1); }, true},
      {"the same method again", [](SaleEditForm& f) { f.setPaymentMethod("cash"); }, false},
      {"another method", [](SaleEditForm& f) { f.setPaymentMethod("card"); }, true},
      {"a reason typed", [](SaleEditForm& f) { f.setReasonText("x"); }, true},
      {"amount paid typed back to its text", [](SaleEditForm& f) { f.setAmountPaidText("1"); f.setAmountPaidText("100.00"); }, false},
      {"a line removed", [](SaleEditForm& f) { f.removeLine(1); }, true},
  };
  for (const Case& c : cases) {
    SaleEditForm form(saleWithTax(0), {saleLine("l1", "p1", 2, 30), saleLine("l2", "p2", 1, 40)}, {}, false);
    c.edit(form);
    EXPECT_EQ(form.canSave(false), c.enabled) << c.name;
    // While a save is running the answer is no, whatever was edited, so the same edit cannot be
    // sent twice.
    EXPECT_FALSE(form.canSave(true)) << c.name;
  }
}

TEST(SaleEditFormTest, ACheckoutSaleKeepsItsLinesAndStillEditsItsPayment) {
  SaleEditForm form(saleWithTax(0), {saleLine("l1", "p1", 2, 30.005)}, {}, /*linesLockedByCheckout=*/true);
  EXPECT_EQ(form.linesLock(), SaleLinesLock::checkout);
  // One edit of each kind is tried on the locked lines: a step, a removal and an added product.
  // None of them may reach the request below.
  form.stepQuantity(0, +1);
  form.removeLine(0);
  form.addProduct(product("p9", "Tea", 2));
  EXPECT_FALSE(form.canSave(false)) << "line edits are ignored while locked";
  form.setPaymentMethod("card");
  form.setReferenceText("  ref-7 ");
  form.setReasonText(" typo ");
  // The request is built from the payment edits alone. The reference and the reason lose their
  // outer blanks, and the line keeps its quantity of 2.
  const SaleEditRequest request = form.request(kMethods, std::nullopt);
  ASSERT_EQ(request.items.size(), 1u);
  EXPECT_EQ(request.items[0].quantity, 2);
  EXPECT_DOUBLE_EQ(request.items[0].price, 30.005) << "the stored price goes back unchanged, not its shown text";
  EXPECT_TRUE(request.removedItemIds.empty());
  EXPECT_EQ(request.paymentMethod, "card");
  EXPECT_EQ(request.evidence, "ref-7");
  EXPECT_EQ(request.reason, "typo");
}

TEST(SaleEditFormTest, ReturnsLockTheLinesBeforeACheckoutDoes) {
  SaleItem returned = saleLine("l1", "p1", 2, 10);
  // One returned unit on a single line is enough to lock them all. The checkout flag is set as
  // well, so the result shows which of the two reasons is reported.
  returned.returnedQuantity = 1;
  SaleEditForm form(saleWithTax(0), {returned, saleLine("l2", "p2", 1, 5)}, {}, true);
  EXPECT_EQ(form.linesLock(), SaleLinesLock::returns);
}

TEST(SaleEditFormTest, LinesAreEditedWithinTheirBoundsAndTheRequestCarriesThem) {
  // The first line starts at the lowest quantity, 1, and the second at the highest, 999, so the
  // steps below push against both bounds. Only p1 is in the product list, which leaves the second
  // line without a name to look up.
  SaleEditForm form(saleWithTax(0), {saleLine("l1", "p1", 1, 10), saleLine("l2", "gone-product-id", 999, 1)},
                    {product("p1", "Burger")}, false);
  EXPECT_EQ(form.lines()[0].name, "Burger");
  EXPECT_EQ(form.lines()[1].name, "#gone-pro") << "a deleted product shows its id's first 8 characters";
  form.stepQuantity(0, -1);
  form.stepQuantity(1, +1);
  EXPECT_EQ(form.lines()[0].quantity, 1);
  EXPECT_EQ(form.lines()[1].quantity, 999);
  form.addProduct(product("p1", "Burger", 10));
  form.addProduct(product("p7", "Tea", 2.5));
  ASSERT_EQ(form.lines().size(), 3u) << "a product already present raises its line";
  EXPECT_EQ(form.lines()[0].quantity, 2);
  form.setPriceText(2, "abc");
  EXPECT_DOUBLE_EQ(form.lines()[2].price, 2.5) << "a price that does not parse keeps the last one";
  form.setPriceText(2, "3");
  form.removeLine(1);
  form.setPaymentMethod("cash");
  form.setReferenceText("ignored");
  form.setReasonText("fix");
  const SaleEditRequest request = form.request(kMethods, SaleEditor{.id = "u1", .name = "Ana"});
  ASSERT_EQ(request.items.size(), 2u);
  // A line added in the form has no stored sale item behind it, so it carries no id. The removed
  // line is reported by its id instead.
  EXPECT_FALSE(request.items[1].saleItemId);
  EXPECT_DOUBLE_EQ(request.items[1].price, 3);
  EXPECT_EQ(request.removedItemIds, std::vector<std::string>{"l2"});
  EXPECT_FALSE(request.evidence) << "cash needs no reference";
}

TEST(SaleEditFormTest, ABlankReasonSendsNothing) {
  SaleEditForm form(saleWithTax(0), {saleLine("l1", "p1", 1, 10)}, {}, false);
  form.setReasonText("   ");
  try {
    (void)form.request(kMethods, std::nullopt);
    // Reached only when request() returns without throwing, which would mean the blank reason was
    // let through.
    FAIL() << "a blank reason was accepted";
  } catch (const Refusal& refusal) {
    // The kind is compared and not the message, so the test does not depend on the locale.
    EXPECT_EQ(refusal.kind(), RefusalKind::reasonRequired);
  }
}

TEST(SaleEditFormTest, AnUnknownMethodShowsTheReferenceAndIsSentUnchanged) {
  TransactionItem item = saleWithTax(0);
  item.sale.paymentMethod = "deleted-method";
  SaleEditForm form(item, {saleLine("l1", "p1", 1, 10)}, {}, false);
  // The method is not in the list, so nothing says whether it needs a reference, and the form then
  // shows the field.
  EXPECT_TRUE(form.showsReference(kMethods));
  form.setReasonText("r");
  // The request goes through without a reference and keeps the stored method instead of putting a
  // known one in its place.
  EXPECT_EQ(form.request(kMethods, std::nullopt).paymentMethod, "deleted-method");
}

}  // namespace
}  // namespace tarvex
