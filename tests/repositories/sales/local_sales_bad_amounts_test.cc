// SPDX-License-Identifier: MIT
// A checkout through the till's repository fed the values no screen should
// let through (a negative, infinite, unreadable or absurdly large price, and
// the like in every money field): each is refused with its field's own
// message, and the sale, its lines, the stock, the cart and the turn's
// running totals stay as they were.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "repositories/sales/sales_test_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(SalesRepositoryTest, ASaleWithAnAmountOutOfItsFieldsRangeIsRefusedAndTheTurnStaysAsItWas) {
  struct Case {
    const char* name;
    std::function<void(NewSale&)> change;
    std::string refused;  // the field's message (the Spanish text)
  };
  const std::string kPrice = "El precio debe ser un número igual o mayor que 0";
  const std::string kTotal = "El total debe ser un número igual o mayor que 0";
  const std::string kTax = "El impuesto debe ser un número igual o mayor que 0";
  const auto price = [](double value) { return [=](NewSale& sale) { sale.items[0].price = value; }; };
  const std::vector<Case> cases{
      {"a line at -10", price(-10), kPrice},
      {"a line at +inf", price(kInf), kPrice},
      {"a line at NaN", price(kNaN), kPrice},
      {"a line at 1e308", price(1e308), kPrice},
      {"units taken back", [](NewSale& s) { s.items[1].quantity = -3; }, "La cantidad debe ser un número mayor que 0"},
      {"a line total of -inf", [](NewSale& s) { s.items[0].total = -kInf; }, kTotal},
      {"a line discount of NaN", [](NewSale& s) { s.items[0].discountAmount = kNaN; }, "El descuento debe ser un número igual o mayor que 0"},
      {"a discount of 150 %", [](NewSale& s) { s.discountValue = 150; }, "El descuento no puede exceder 100%"},
      {"a total of -10", [](NewSale& s) { s.total = -10; }, kTotal},
      {"a total of 1e308", [](NewSale& s) { s.total = 1e308; }, kTotal},
      {"a subtotal of NaN", [](NewSale& s) { s.subtotal = kNaN; }, kTotal},
      {"a tax of +inf", [](NewSale& s) { s.taxAmount = kInf; }, kTax},
      {"a tax line of -1", [](NewSale& s) { s.taxBreakdown->items[0].amount = -1; }, kTax},
      {"a payment of -20", [](NewSale& s) { s.amountPaid = -20; }, "El monto pagado debe ser un número igual o mayor que 0"},
      {"change of NaN", [](NewSale& s) { s.change = kNaN; }, "El cambio debe ser un número igual o mayor que 0"},
      {"an exchange rate of 0", [](NewSale& s) { s.exchangeRate = 0; }, "La tasa de cambio debe ser un número mayor que 0"},
  };
  const std::string before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Checkout checkout = cartCheckout();
    c.change(checkout.sale);
    try {
      runUntilComplete(sales->checkout(checkout));
      ADD_FAILURE() << "sold";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), c.refused);
    }
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_TRUE(f.interceptor->calls.empty());
  // The sale as the cart gives it still goes through.
  EXPECT_FALSE(sellCart().empty());
}

}  // namespace
}  // namespace tarvex::testing
