// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The transactions list over the demo café (bench/demo_shop.h: 180 days of
// trading built by the demo generator):
//   Transactions30Days   the list of the last 30 days with its users and currencies (goal: under 50 ms)
//   TransactionsAllDays  the list of all 180 days (goal: under 200 ms)
//   KpiRowAfterSale      a new sale, then the figures row's summary of 30 days again (goal: under 20 ms)
// Each read is one worker job awaited from the main loop, as the screen reads it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/types/date_time.h"
#include "demo_shop.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

constexpr std::int64_t kCafeDay = 86'400;

std::optional<std::string> optionalText(const sqlite::SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::nullopt;
}

double number(const sqlite::SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  return 0.0;
}

struct Cafe {
  BenchFolder folder;
  DateTime now = DateTime::now();
  std::shared_ptr<AppDatabase> db = bench::buildDemoShop(folder.file("cafe.sqlite"), 20260512, now);
  /// The café's newest sale, the model of the one KpiRowAfterSale adds.
  NewSale lastSale;

  Cafe() {
    const auto sales = runOnMainLoop(db->customSelect(
        "SELECT id, working_turn_id, payment_method, served_by_user_id, currency_id, total, subtotal "
        "FROM sales ORDER BY created_at DESC LIMIT 1"));
    const sqlite::QueryRow& sale = sales.at(0);
    lastSale = NewSale{.workingTurnId = optionalText(sale.at(1)).value_or(""),
                       .paymentMethod = optionalText(sale.at(2)).value_or(""),
                       .total = number(sale.at(5)),
                       .amountPaid = number(sale.at(5)),
                       .subtotal = number(sale.at(6)),
                       .currencyId = optionalText(sale.at(4)),
                       .servedByUserId = optionalText(sale.at(3))};
    const auto lines = runOnMainLoop(
        db->customSelect("SELECT product_id, quantity, price, total FROM sale_items WHERE sale_id = ?", {sale.at(0)}));
    for (const sqlite::QueryRow& line : lines) {
      lastSale.items.push_back({.price = number(line.at(2)), .productId = optionalText(line.at(0)).value_or(""),
                                .quantity = static_cast<std::int64_t>(number(line.at(1))), .total = number(line.at(3))});
    }
  }
};

Cafe& cafe() {
  static Cafe shop;
  return shop;
}

TransactionFilter lastDays(int days) {
  const std::int64_t now = cafe().now.secondsSinceEpoch();
  return {.startDate = DateTime::fromSeconds(now - days * kCafeDay), .endDate = DateTime::fromSeconds(now)};
}

void BM_Transactions30Days(benchmark::State& state) {
  AppDatabase& db = *cafe().db;
  const TransactionFilter filter = lastDays(30);
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = runOnMainLoop(db.run({}, [filter](DatabaseSession& s) { return SalesDao::getTransactionsOn(s, filter); }));
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Transactions30Days)->Unit(benchmark::kMillisecond);

void BM_TransactionsAllDays(benchmark::State& state) {
  AppDatabase& db = *cafe().db;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list =
        runOnMainLoop(db.run({}, [](DatabaseSession& s) { return SalesDao::getTransactionsOn(s, TransactionFilter{}); }));
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_TransactionsAllDays)->Unit(benchmark::kMillisecond);

void BM_KpiRowAfterSale(benchmark::State& state) {
  AppDatabase& db = *cafe().db;
  const TransactionFilter filter = lastDays(30);
  NewSale sale = cafe().lastSale;
  sale.createdAt = DateTime::fromSeconds(cafe().now.secondsSinceEpoch() - 60);
  for (auto _ : state) {
    runOnMainLoop(db.salesDao().createSale(sale));
    benchmark::DoNotOptimize(
        runOnMainLoop(db.run({}, [filter](DatabaseSession& s) { return SalesDao::transactionsSummaryOn(s, filter); })));
  }
}
BENCHMARK(BM_KpiRowAfterSale)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
