// SPDX-License-Identifier: MIT
// The checkout: a cart becomes a stored sale in one worker job, from the
// stock check to the cart's next pre-sale; and the job that takes one back.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/steps/house_account.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/steps/working_turn_totals.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"

namespace tarvex {
namespace {

const TableSet kCheckoutWrites{"sales", "sale_items", "pre_sales", "working_turns", "cart_items", "cart_instances"};

[[noreturn]] void refuseShortStock(const std::string& productOrIngredientId) {
  throw Refusal(RefusalKind::noStock, {productOrIngredientId});
}

}  // namespace

// One statement for the whole cart: the lines come in as a VALUES list (an
// "IN (?, ...)" list on the recipe key makes SQLite build a temporary table
// per run), and only the failures come out, so a cart that passes reads no
// row. Each failure is (line position, ingredient id or null for the
// product itself, the id the refusal names).
std::string SalesDao::checkoutStockCheckSql(std::size_t lines) {
  std::string values;
  for (std::size_t i = 0; i < lines; ++i) values += i == 0 ? "(?, ?)" : ", (?, ?)";
  return "WITH lines(position, product_id) AS (VALUES " + values +
         ") SELECT l.position, NULL, l.product_id FROM lines l LEFT JOIN products p ON p.id = l.product_id "
         "WHERE p.id IS NULL OR NOT (p.stock >= 0.0) "
         "UNION ALL SELECT l.position, pi.ingredient_id, pi.ingredient_id FROM lines l "
         "JOIN product_ingredients pi ON pi.product_id = l.product_id "
         "LEFT JOIN ingredients i ON i.id = pi.ingredient_id WHERE i.id IS NULL OR NOT (i.stock >= 0.0)";
}

namespace {

// Line by line in list order, the product before its recipe ingredients
// (by id, the order the recipe reads in): the first failure is refused.
void checkStock(DatabaseSession& session, const std::vector<CheckoutLine>& lines) {
  if (lines.empty()) return;
  sqlite::Statement& check = session.prepare(SalesDao::checkoutStockCheckSql(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    check.bind(static_cast<int>(2 * i + 1), static_cast<std::int64_t>(i));
    check.bind(static_cast<int>(2 * i + 2), lines[i].productId);
  }
  std::optional<std::tuple<std::int64_t, bool, std::string>> first;
  while (check.step()) {
    // (position, is an ingredient, ingredient id): the product sorts before its ingredients.
    std::tuple<std::int64_t, bool, std::string> failure{check.columnInt64(0), !check.isNull(1),
                                                         check.columnText(2)};
    if (!first || failure < *first) first = std::move(failure);
  }
  check.reset();
  if (first) refuseShortStock(std::get<2>(*first));
}

}  // namespace

CheckoutResult SalesDao::checkoutOn(DatabaseSession& session, Checkout checkout) {
  sqlite::Savepoint selling(session.connection(), "checkout");
  CheckoutResult result = sellOn(session, std::move(checkout));
  selling.release();
  return result;
}

CheckoutResult SalesDao::sellOn(DatabaseSession& session, Checkout checkout) {
  checkStock(session, checkout.sale.items);
  const std::string turnId = checkout.sale.workingTurnId;
  // What the sale stores: the house account's sale stores a total of 0 and
  // adds nothing to the turn's sales. The result carries both amounts, so
  // undoing the sale takes back exactly what was added.
  const bool houseAccount = isHouseAccountMethod(session, checkout.sale.paymentMethod);
  const double turnSales = houseAccount ? 0.0 : checkout.sale.total;
  const double turnTax = checkout.raisesTurnTax ? checkout.sale.taxAmount : 0.0;
  // Inside the caller's savepoint or transaction: the sale needs none of its own.
  std::string saleId = storeSaleOn(session, std::move(checkout.sale), houseAccount);
  PreSalesDao::markAsPaidOn(session, checkout.preSaleId, saleId);
  const bool turnRaised = addToWorkingTurnSales(session, turnId, turnSales, turnTax) > 0;
  CartDao::clearCartOn(session, checkout.cartInstanceId);
  CartDao::updateCartInstanceDiscountOn(session, checkout.cartInstanceId, std::nullopt, 0.0);
  std::string nextPreSaleId = PreSalesDao::createPreSaleOn(session, checkout.cartInstanceId);
  session.noteWrites(kCheckoutWrites);
  return {.preSaleId = std::move(nextPreSaleId),
          .saleId = std::move(saleId),
          .turnSalesAdded = turnRaised ? turnSales : 0.0,
          .turnTaxAdded = turnRaised ? turnTax : 0.0};
}

Task<CheckoutResult> SalesDao::checkout(Checkout checkout) {
  // The job's own transaction is the checkout's all-or-nothing: no savepoint inside it.
  auto job = db().runInTransaction(kCheckoutWrites, [checkout = std::move(checkout)](DatabaseSession& session) mutable {
    return sellOn(session, std::move(checkout));
  });
  co_return co_await std::move(job);
}

}  // namespace tarvex
