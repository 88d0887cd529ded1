// links: tarvex_data
// SPDX-License-Identifier: MIT
// The checkout of a 10-line cart (half the products with a two-ingredient
// recipe) through the data-access objects beside the same rows written on a
// raw SQLite connection in one transaction with statements prepared once: the
// stock re-check, the sale and its lines, the pre-sale paid, the turn's
// totals, the emptied cart.
// Run with the file's durability as the program has it (a synced commit) and
// without syncing, which leaves the cost of the statements and the worker.
// The cart's lines and its active pre-sale are written again between
// iterations, outside the timing.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/utils/uuid.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"
#include "data/types/date_time.h"
#include "support/checkout.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

constexpr int kLines = 10;


std::string productId(int i) { return "product-" + std::to_string(i); }
bool hasRecipe(int i) { return i % 2 == 0; }

// The same shop in both databases: a user, an open turn, a payment method,
// the products and their recipes, and one cart.
const char* const kShop[] = {
    "INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')",
    "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', 'ana', 0, 0.0)",
    "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo')",
    "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) "
    "VALUES ('milk', 'Leche', 1.0, 1e12, 0.0, 'l'), ('beans', 'Café', 1.0, 1e12, 0.0, 'g')",
    "INSERT INTO cart_instances (id, user_id, name) VALUES ('cart', 'ana', 'Caja')",
};

std::vector<std::string> shopStatements() {
  std::vector<std::string> sql(std::begin(kShop), std::end(kShop));
  for (int i = 0; i < kLines; ++i) {
    sql.push_back("INSERT INTO products (id, name, stock) VALUES ('" + productId(i) + "', 'P" + std::to_string(i) +
                  "', 1e12)");
    if (!hasRecipe(i)) continue;
    sql.push_back("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('" + productId(i) +
                  "', 'milk', 0.25), ('" + productId(i) + "', 'beans', 2.0)");
  }
  return sql;
}

std::string newPreSaleSql(const std::string& id) {
  return "INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('" + id + "', 'cart', 'active')";
}

std::string cartLinesSql() {
  std::string sql = "INSERT INTO cart_items (cart_instance_id, product_id, quantity, id) VALUES ";
  for (int i = 0; i < kLines; ++i) {
    sql += (i == 0 ? "" : ", ") + std::string("('cart', '") + productId(i) + "', 2, '" + generateUuid() + "')";
  }
  return sql;
}

NewSale cartSale() {
  NewSale sale{.workingTurnId = "turn", .paymentMethod = "cash", .total = 46.4, .amountPaid = 50.0,
               .change = 3.6, .subtotal = 40.0, .taxRate = 16.0, .taxAmount = 6.4,
               .taxBreakdown = SaleTaxBreakdown{{{.taxId = "iva", .name = "IVA", .rate = 16.0, .amount = 6.4}}},
               .servedByUserId = "ana"};
  for (int i = 0; i < kLines; ++i) {
    sale.items.push_back({.price = 2.0, .productId = productId(i), .quantity = 2, .total = 4.0});
  }
  return sale;
}

// Both synced (as the program runs) and not; with repetitions, the fastest run
// beside the median, since a busy machine mostly delays the worker's wake-ups.
void checkoutRuns(benchmark::internal::Benchmark* run) {
  run->ArgName("synced")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
  run->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_DaoCheckout(benchmark::State& state) {
  BenchFolder folder;
  auto db = std::make_unique<AppDatabase>(
      AppDatabase::Options{folder.file("dao.sqlite"), makeAppSchemaHooks(), false});
  if (state.range(0) == 0) runOnMainLoop(db->customStatement("PRAGMA synchronous = OFF"));
  for (const std::string& sql : shopStatements()) runOnMainLoop(db->customStatement(sql));
  for (auto _ : state) {
    state.PauseTiming();
    runOnMainLoop(db->customStatement(cartLinesSql()));
    const std::string preSaleId = generateUuid();
    runOnMainLoop(db->customStatement(newPreSaleSql(preSaleId)));
    NewSale sale = cartSale();
    state.ResumeTiming();
    benchmark::DoNotOptimize(runOnMainLoop(testing::checkout(*db, std::move(sale), "cart", preSaleId)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaoCheckout)->Apply(checkoutRuns);

// The same statements the DAO path runs, bound the same way.
struct RawCheckout {
  explicit RawCheckout(sqlite::Connection& raw)
      : connection(raw),
        recheck(raw, testing::stockRecheckSql(kLines)),
        paymentLabel(raw, "SELECT label FROM payment_methods WHERE id = ?"),
        insertSale(raw,
                   "INSERT INTO sales (id, subtotal, discount, discount_type, discount_value, tax_rate, tax_amount, "
                   "total, payment_method, amount_paid, change, evidence, working_turn_id, currency_id, "
                   "exchange_rate, customer_id, served_by_user_id, tax_breakdown) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        insertLine(raw,
                   "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, discount_type, "
                   "discount_value, discount_amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        preSale(raw, "SELECT status FROM pre_sales WHERE id = ?"),
        markPaid(raw, "UPDATE pre_sales SET status = 'paid', sale_id = ?, updated_at = ? WHERE id = ?"),
        raiseTurn(raw,
                  "UPDATE working_turns SET accumulated_sales = accumulated_sales + ?, tax_amount = tax_amount + ? "
                  "WHERE id = ?"),
        clearLines(raw, "DELETE FROM cart_items WHERE cart_instance_id = ?"),
        clearDiscount(raw, "UPDATE cart_instances SET discount_type = NULL, discount_value = 0.0 WHERE id = ?") {}

  std::string run(const NewSale& sale, const std::string& preSaleId) {
    sqlite::Transaction transaction(connection);
    std::set<std::string> products;
    for (const SaleLineInput& line : sale.items) products.insert(line.productId);
    recheck.reset();
    recheck.bindAll(testing::stockRecheckArgs(products));
    recheck.step();
    if (recheck.columnInt64(0) != static_cast<std::int64_t>(products.size()) || recheck.columnInt64(1) > 0) {
      throw std::runtime_error(testing::kStockChangedSinceReserved);
    }
    paymentLabel.reset();
    paymentLabel.bind(1, sale.paymentMethod);
    const bool houseAccount = paymentLabel.step() && paymentLabel.columnText(0) == "Cuenta casa";
    const std::string id = generateUuid();
    const sqlite::SqlValue saleValues[] = {
        id, sale.subtotal, sale.discount, nullptr, sale.discountValue, sale.taxRate, sale.taxAmount,
        houseAccount ? 0.0 : sale.total, sale.paymentMethod, houseAccount ? 0.0 : sale.amountPaid,
        houseAccount ? 0.0 : sale.change, nullptr, sale.workingTurnId, nullptr, sale.exchangeRate, nullptr,
        *sale.servedByUserId, sale.taxBreakdown->toJson().dump()};
    insertSale.reset();
    insertSale.bindAll(saleValues);
    insertSale.run();
    for (const SaleLineInput& line : sale.items) {
      const sqlite::SqlValue lineValues[] = {generateUuid(), id, line.productId, line.quantity, line.price,
                                             line.total, nullptr, line.discountValue, line.discountAmount};
      insertLine.reset();
      insertLine.bindAll(lineValues);
      insertLine.run();
    }
    preSale.reset();
    preSale.bind(1, preSaleId);
    if (!preSale.step() || preSale.columnText(0) != "active") throw std::runtime_error("pre-sale not active");
    const sqlite::SqlValue paid[] = {id, DateTime::now().secondsSinceEpoch(), preSaleId};
    markPaid.reset();
    markPaid.bindAll(paid);
    markPaid.run();
    const sqlite::SqlValue turn[] = {sale.total, sale.taxAmount, sale.workingTurnId};
    raiseTurn.reset();
    raiseTurn.bindAll(turn);
    raiseTurn.run();
    clearLines.reset();
    clearLines.bind(1, std::string("cart"));
    clearLines.run();
    clearDiscount.reset();
    clearDiscount.bind(1, std::string("cart"));
    clearDiscount.run();
    transaction.commit();
    return id;
  }

  sqlite::Connection& connection;
  sqlite::Statement recheck, paymentLabel, insertSale, insertLine, preSale, markPaid, raiseTurn, clearLines,
      clearDiscount;
};

void BM_RawCheckout(benchmark::State& state) {
  BenchFolder folder;
  sqlite::Connection raw(folder.file("raw.sqlite"), sqlite::OpenMode::readWriteCreate);
  raw.exec("PRAGMA busy_timeout = 5000");
  raw.exec("PRAGMA journal_mode = WAL");
  raw.exec("PRAGMA foreign_keys = ON");
  if (state.range(0) == 0) raw.exec("PRAGMA synchronous = OFF");
  createAllTables(raw);
  for (const std::string& sql : shopStatements()) raw.exec(sql);
  RawCheckout checkout(raw);
  for (auto _ : state) {
    state.PauseTiming();
    raw.exec(cartLinesSql());
    const std::string preSaleId = generateUuid();
    raw.exec(newPreSaleSql(preSaleId));
    NewSale sale = cartSale();
    state.ResumeTiming();
    benchmark::DoNotOptimize(checkout.run(sale, preSaleId));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawCheckout)->Apply(checkoutRuns);

}  // namespace

BENCHMARK_MAIN();
