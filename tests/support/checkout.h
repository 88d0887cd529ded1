// SPDX-License-Identifier: MIT
#pragma once
// The checkout as its callers run it, for the scenario tests and the
// benchmark: one transaction that re-checks the stock of every line's product
// and recipe ingredients, stores the sale, marks the cart's pre-sale paid,
// raises the working turn's totals and empties the cart. The units were reserved when the lines entered the cart,
// so nothing here takes stock. Header-only: the test support library does not
// link the data layer.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"

namespace tarvex::testing {

inline constexpr const char* kStockChangedSinceReserved = "Stock insuficiente";

/// The one statement of the re-check: how many of the lines' products exist
/// with stock at least 0, and how many of their recipe ingredients are below 0.
/// The products come in as a VALUES list: an "IN (?, ...)" list on the recipe
/// key builds a temporary table per run, which costs about a millisecond on
/// the database worker (its allocator trims and flushes memory every time).
inline std::string stockRecheckSql(std::size_t products) {
  std::string list;
  for (std::size_t i = 0; i < products; ++i) list += i == 0 ? "(?)" : ", (?)";
  return "WITH lines(id) AS (VALUES " + list +
         ") SELECT (SELECT COUNT(*) FROM lines JOIN products p ON p.id = lines.id WHERE p.stock >= 0.0) AS stocked, "
         "(SELECT COUNT(*) FROM lines JOIN product_ingredients pi ON pi.product_id = lines.id "
         "JOIN ingredients i ON i.id = pi.ingredient_id WHERE i.stock < 0.0) AS short";
}

inline std::vector<sqlite::SqlValue> stockRecheckArgs(const std::set<std::string>& products) {
  return std::vector<sqlite::SqlValue>(products.begin(), products.end());
}

/// Fails when a line's product is missing or below 0, or one of its recipe
/// ingredients is below 0.
inline Task<void> recheckStock(AppDatabase& db, const std::vector<SaleLineInput>& lines) {
  std::set<std::string> products;
  for (const SaleLineInput& line : lines) products.insert(line.productId);
  if (products.empty()) co_return;
  auto read = db.customSelect(stockRecheckSql(products.size()), stockRecheckArgs(products));
  const auto rows = co_await std::move(read);
  const auto stocked = std::get<std::int64_t>(rows.at(0).at(0));
  const auto shortIngredients = std::get<std::int64_t>(rows.at(0).at(1));
  if (stocked != static_cast<std::int64_t>(products.size()) || shortIngredients > 0) {
    throw std::runtime_error(kStockChangedSinceReserved);
  }
}

inline Task<void> emptyCart(AppDatabase& db, std::string cartInstanceId) {
  auto lines = db.cartDao().clearCart(cartInstanceId);
  co_await std::move(lines);
  auto discount = db.cartDao().updateCartInstanceDiscount(std::move(cartInstanceId), std::nullopt, 0.0);
  co_await std::move(discount);
}

/// Sells the cart's lines as `sale`, paying its pre-sale, all or nothing; the
/// new sale's id.
inline Task<std::string> checkout(AppDatabase& db, NewSale sale, std::string cartInstanceId, std::string preSaleId) {
  auto block = [&]() -> Task<std::string> {
    auto recheck = recheckStock(db, sale.items);
    co_await std::move(recheck);
    const std::string turnId = sale.workingTurnId;
    const double total = sale.total;
    const double tax = sale.taxAmount;
    auto create = db.salesDao().createSale(std::move(sale));
    std::string saleId = co_await std::move(create);
    auto paid = db.preSalesDao().markAsPaid(preSaleId, saleId);
    co_await std::move(paid);
    auto raise = db.workingTurnsDao().updateWorkingTurnSales(turnId, total, tax);
    co_await std::move(raise);
    auto empty = emptyCart(db, cartInstanceId);
    co_await std::move(empty);
    co_return saleId;
  };
  auto transaction = db.transaction(block);
  co_return co_await std::move(transaction);
}

}  // namespace tarvex::testing
