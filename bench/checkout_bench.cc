// links: tarvex_data
// SPDX-License-Identifier: MIT
// The checkout of a 10-line cart (half the products with a two-ingredient
// recipe) as the program runs it, SalesDao::checkout (one worker job), beside
// the same statements on a raw SQLite connection in one transaction, each
// prepared once and reset after use so that nothing holds the WAL open.
// Both files are alike: one file is made and kept in repair by the program's
// opening (its indexes, its seeded payment methods and categories), filled
// with the shop and its history, and copied for the raw side; the raw
// connection has the program connection's settings.
// Both databases are measured in the same run, in turns (the order swapped
// every iteration), and the counters give the median of each side and their
// ratio, the time below which all but the slowest 2 % of each side's
// checkouts lie (dao_p98_us, raw_p98_us: at about 38 pages a commit, one
// commit in 26 also copies the log back into the file, SQLite's checkpoint
// at 1,000 pages of log), the median of an empty worker job awaited the same
// way (job_us: the floor under every program figure, which the raw side
// does not pay), of the stock check alone (stock_us: the statement the
// checkout runs first, timed on the raw side), of the pages a checkout read
// from the file rather than its page cache (dao_reads, raw_reads) and of the
// pages its commit wrote to the log (dao_writes, raw_writes). With random
// ids the reads grow with the history (each new id lands on an index page of
// its own, seldom in the cache) while the writes stay nearly flat; both sides
// read and write the same pages.
// synced:1 runs both with "PRAGMA synchronous = FULL" (the program's setting:
// each commit syncs the WAL); synced:0 with "PRAGMA synchronous = OFF", which
// syncs nothing at all, checkpoints included, and so leaves only the cost of
// the statements and, on the DAO side, of the job's trip to the worker.
// stored: the sales made before, a busy café's history (checkout_history.h:
// one turn a day, five lines a sale, each with its paid pre-sale, random
// ids); a million are five years and a file of 1.9 GB. The checkout's time
// should not depend on it. Both copies are read through before the first
// checkout, as a shop's file is in the system's cache after a day's work.
// Between iterations, outside the timing, both carts get their lines back
// (the checkout sells the cart's next pre-sale).
// CheckoutGrowth: the program's checkout over 100,000 or 1,000,000 stored
// sales beside its checkout over 100, in turns in one run; growth is the
// first's median over the second's (the goal: at most 1.2). This machine's
// syncs swing by a factor of four from one minute to the next, so the
// synced figures of Checkout's separate sizes cannot be compared.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "checkout_history.h"
#include "checkout_shop.h"
#include "core/utils/uuid.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/connection_settings.h"
#include "data/database/migrations/schema_migrations.h"
#include "data/database/schema_hooks.h"
#include "data/models/built_in_payment_methods.h"
#include "data/session/database_session.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"
#include "data/types/date_time.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

constexpr int kLines = bench::kCheckoutLines;
const std::vector<bench::BenchCart> kCart = {{.id = "cart", .preSaleId = "first"}};

// The shop: a user, an open turn, a payment method, the products and their
// recipes, one cart with its pre-sale, and the history.
std::vector<std::string> shopStatements(int storedSales) {
  std::vector<std::string> sql = {"INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')"};
  for (std::string& statement : bench::checkoutShopSql("ana", kCart)) sql.push_back(std::move(statement));
  for (std::string& statement : bench::checkoutHistorySql(kCart.front(), "ana", storedSales)) {
    sql.push_back(std::move(statement));
  }
  return sql;
}

const char* synchronousPragma(bool synced) {
  return synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF";
}

// A connection's counts of pages read from the file (not found in its page
// cache) and written, since the last call.
struct PageCounts {
  int reads = 0;
  int writes = 0;
};

PageCounts takePageCounts(sqlite3* connection) {
  PageCounts counts;
  int unused = 0;
  sqlite3_db_status(connection, SQLITE_DBSTATUS_CACHE_MISS, &counts.reads, &unused, /*reset=*/1);
  sqlite3_db_status(connection, SQLITE_DBSTATUS_CACHE_WRITE, &counts.writes, &unused, /*reset=*/1);
  return counts;
}

// The statements of SalesDao::checkoutOn, bound the same way, without the
// layer: no savepoints, no integrity checks, no column maps, no worker.
class RawCheckout {
 public:
  explicit RawCheckout(sqlite::Connection& raw)
      : connection_(raw),
        stockCheck_(raw, SalesDao::checkoutStockCheckSql(kLines)),  // the statement the checkout runs
        paymentLabel_(raw, "SELECT label FROM payment_methods WHERE id = ?"),
        insertSale_(raw,
                    "INSERT INTO sales (id, subtotal, discount, discount_type, discount_value, tax_rate, tax_amount, "
                    "total, payment_method, amount_paid, change, evidence, working_turn_id, currency_id, "
                    "exchange_rate, customer_id, served_by_user_id, tax_breakdown, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        insertLine_(raw,
                    "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, discount_type, "
                    "discount_value, discount_amount, sold_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        preSale_(raw, "SELECT status FROM pre_sales WHERE id = ?"),
        markPaid_(raw, "UPDATE pre_sales SET status = 'paid', sale_id = ?, updated_at = ? WHERE id = ?"),
        raiseTurn_(raw,
                   "UPDATE working_turns SET accumulated_sales = accumulated_sales + ?, tax_amount = tax_amount + ? "
                   "WHERE id = ?"),
        clearLines_(raw, "DELETE FROM cart_items WHERE cart_instance_id = ?"),
        clearDiscount_(raw, "UPDATE cart_instances SET discount_type = ?, discount_value = ? WHERE id = ?"),
        activePreSale_(raw,
                       "SELECT id FROM pre_sales WHERE cart_instance_id = ? AND status = 'active' "
                       "ORDER BY created_at DESC, rowid DESC LIMIT 1"),
        insertPreSale_(raw, "INSERT INTO pre_sales (id, cart_instance_id, sale_id, status) VALUES (?, ?, ?, ?)") {}

  CheckoutResult run(const NewSale& sale, const std::string& cartId, const std::string& preSaleId) {
    takePageCounts(connection_.handle());
    sqlite::Transaction transaction(connection_);
    const auto checking = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; ++i) {
      stockCheck_.bind(2 * i + 1, static_cast<std::int64_t>(i));
      stockCheck_.bind(2 * i + 2, sale.items[static_cast<std::size_t>(i)].productId);
    }
    const bool refused = stockCheck_.step();
    stockCheck_.reset();
    stockChecks_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - checking).count());
    if (refused) throw std::runtime_error("Stock insuficiente");

    paymentLabel_.bind(1, sale.paymentMethod);
    const bool houseAccount = paymentLabel_.step() && isHouseAccountLabel(paymentLabel_.columnText(0));
    paymentLabel_.reset();
    const std::string id = generateUuid();
    const std::int64_t soldAt = DateTime::now().secondsSinceEpoch();
    const sqlite::SqlValue saleValues[] = {
        id, sale.subtotal, sale.discount, nullptr, sale.discountValue, sale.taxRate, sale.taxAmount,
        houseAccount ? 0.0 : sale.total, sale.paymentMethod, houseAccount ? 0.0 : sale.amountPaid,
        houseAccount ? 0.0 : sale.change, nullptr, sale.workingTurnId, nullptr, sale.exchangeRate, nullptr,
        *sale.servedByUserId, sale.taxBreakdown->toJson().dump(), soldAt};
    execute(insertSale_, saleValues);
    for (const SaleLineInput& line : sale.items) {
      const sqlite::SqlValue lineValues[] = {generateUuid(), id, line.productId, line.quantity, line.price,
                                             line.total, nullptr, line.discountValue, line.discountAmount, soldAt};
      execute(insertLine_, lineValues);
    }

    preSale_.bind(1, preSaleId);
    const bool active = preSale_.step() && preSale_.columnText(0) == "active";
    preSale_.reset();
    if (!active) throw std::runtime_error("pre-sale not active");
    const sqlite::SqlValue paid[] = {id, DateTime::now().secondsSinceEpoch(), preSaleId};
    execute(markPaid_, paid);
    const sqlite::SqlValue turn[] = {sale.total, sale.taxAmount, sale.workingTurnId};
    execute(raiseTurn_, turn);
    const sqlite::SqlValue cart[] = {cartId};
    execute(clearLines_, cart);
    const sqlite::SqlValue discount[] = {nullptr, 0.0, cartId};
    execute(clearDiscount_, discount);

    activePreSale_.bind(1, cartId);
    std::string next = activePreSale_.step() ? activePreSale_.columnText(0) : std::string();
    activePreSale_.reset();
    if (next.empty()) {
      next = generateUuid();
      const sqlite::SqlValue created[] = {next, cartId, nullptr, std::string("active")};
      execute(insertPreSale_, created);
    }
    transaction.commit();
    const PageCounts pages = takePageCounts(connection_.handle());
    pageReads_.push_back(pages.reads);
    pageWrites_.push_back(pages.writes);
    return {.preSaleId = next, .saleId = id};
  }

  /// The median time of the stock check, in microseconds.
  double stockCheckMedian() const { return bench::percentile(stockChecks_, 0.5); }
  /// The median count of pages a checkout read from the file (not found in its page cache).
  double pageReadsMedian() const { return bench::percentile(pageReads_, 0.5); }
  /// The median count of pages a checkout's commit wrote to the log.
  double pageWritesMedian() const { return bench::percentile(pageWrites_, 0.5); }

 private:
  static void execute(sqlite::Statement& statement, std::span<const sqlite::SqlValue> values) {
    statement.bindAll(values);
    statement.run();
    statement.reset();
  }

  sqlite::Connection& connection_;
  sqlite::Statement stockCheck_, paymentLabel_, insertSale_, insertLine_, preSale_, markPaid_, raiseTurn_,
      clearLines_, clearDiscount_, activePreSale_, insertPreSale_;
  std::vector<double> stockChecks_;
  std::vector<double> pageReads_;
  std::vector<double> pageWrites_;
};

double megabytes(const std::string& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0.0 : static_cast<double>(size) / 1e6;
}

// The raw file as AppDatabase opens one: its pragmas, the tables, the
// open-time maintenance (indexes, seeded rows) and the schema version.
void openLikeTheProgram(sqlite::Connection& raw) {
  raw.exec("PRAGMA busy_timeout = 5000");
  raw.exec("PRAGMA journal_mode = WAL");
  raw.exec("PRAGMA temp_store = MEMORY");
  raw.exec("PRAGMA cache_size = -" + std::to_string(kPageCacheKibibytes));
  SchemaMigrations hooks(std::nullopt);
  hooks.onCreate(raw);
  hooks.beforeOpen(raw, OpeningDetails{std::nullopt, AppDatabase::schemaVersion});
  raw.setUserVersion(AppDatabase::schemaVersion);
}

// The shop with its history in `file`: made as the program makes its own,
// filled in one transaction without a journal and with a page cache that
// holds the indexes, then kept as the program keeps it (WAL) and opened once
// more so that the opening finds nothing left to repair.
void buildShop(const std::string& file, int storedSales) {
  sqlite::Connection builder(file, sqlite::OpenMode::readWriteCreate);
  openLikeTheProgram(builder);
  builder.exec("PRAGMA journal_mode = OFF");
  builder.exec("PRAGMA synchronous = OFF");
  builder.exec("PRAGMA cache_size = -2000000");
  sqlite::Transaction filling(builder);
  for (const std::string& sql : shopStatements(storedSales)) builder.exec(sql);
  filling.commit();
  builder.exec("PRAGMA journal_mode = WAL");
  openLikeTheProgram(builder);
}

// Whether the folder of `file` has room for `files` files of this history,
// else the benchmark is skipped. A file takes about 1.9 kB a stored sale;
// 1.5 GB stays free beside them for whatever else the machine writes meanwhile.
bool roomForShops(benchmark::State& state, const std::string& file, int files, int storedSales) {
  std::error_code error;
  const auto space = std::filesystem::space(std::filesystem::path(file).parent_path(), error);
  if (!error && static_cast<double>(space.available) > files * 2.0e3 * storedSales + 1.5e9) return true;
  state.SkipWithError("not enough free disk space for the files of this history");
  return false;
}

// Writes the file's pages to the disk. A file just made or copied leaves
// gigabytes of dirty pages in the system's cache, which the system writes out
// while the checkouts run; on ext4 a commit's sync then waits for them too.
void syncToDisk(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + file);
  const int synced = ::fsync(fd);
  ::close(fd);
  if (synced != 0) throw std::runtime_error("cannot sync " + file);
}

// Reads the whole file, so that it starts in the system's cache.
void readThrough(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
  }
}

// The files on the disk and in the system's cache, as a shop's after a day's work.
void settle(std::initializer_list<std::string> files) {
  for (const std::string& file : files) {
    syncToDisk(file);
    readThrough(file);
  }
}

// The program's side: the shop's file opened as the program opens it, and
// its cart's checkout as the till sends it.
class ProgramShop {
 public:
  ProgramShop(const std::string& file, bool synced)
      : db_(std::make_unique<AppDatabase>(AppDatabase::Options{file, makeAppSchemaHooks(), false})) {
    runOnMainLoop(db_->customStatement(synchronousPragma(synced)));
  }
  ~ProgramShop() { runOnMainLoop(db_->close()); }

  void refillCart() { runOnMainLoop(db_->customStatement(bench::cartLinesSql(kCart))); }
  void checkout() {
    Checkout input{.sale = bench::checkoutSale("ana"), .cartInstanceId = "cart", .preSaleId = preSale_};
    preSale_ = runOnMainLoop(db_->salesDao().checkout(std::move(input))).preSaleId;
  }
  /// An empty worker job awaited from the main loop: the trip every checkout makes.
  void emptyJob() { runOnMainLoop(db_->run({}, [](DatabaseSession&) { return 0; })); }
  /// The pages the program's connection read and wrote since the last call.
  PageCounts takePages() {
    return runOnMainLoop(db_->run({}, [](DatabaseSession& s) { return takePageCounts(s.connection().handle()); }));
  }

 private:
  std::unique_ptr<AppDatabase> db_;
  std::string preSale_ = "first";
};

void BM_Checkout(benchmark::State& state) {
  const bool synced = state.range(0) == 1;
  const int storedSales = static_cast<int>(state.range(1));
  BenchFolder folder;
  const std::string daoFile = folder.file("dao.sqlite");
  const std::string rawFile = folder.file("raw.sqlite");
  if (!roomForShops(state, daoFile, 2, storedSales)) return;
  buildShop(daoFile, storedSales);
  std::filesystem::copy_file(daoFile, rawFile);
  settle({daoFile, rawFile});

  ProgramShop program(daoFile, synced);

  sqlite::Connection raw(rawFile, sqlite::OpenMode::readWriteCreate);
  openLikeTheProgram(raw);
  raw.exec(synchronousPragma(synced));
  RawCheckout rawCheckout(raw);

  std::string rawPreSale = "first";
  bench::TimedInTurns turns;
  std::vector<double> emptyJobs;
  std::vector<double> daoReads;
  std::vector<double> daoWrites;
  for (auto _ : state) {
    program.refillCart();
    raw.exec(bench::cartLinesSql(kCart));
    const auto emptyJobStart = std::chrono::steady_clock::now();
    program.emptyJob();
    emptyJobs.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - emptyJobStart).count());
    program.takePages();
    const NewSale rawInput = bench::checkoutSale("ana");
    state.SetIterationTime(turns.run([&] { program.checkout(); },
                                     [&] { rawPreSale = rawCheckout.run(rawInput, "cart", rawPreSale).preSaleId; }));
    const PageCounts daoPages = program.takePages();
    daoReads.push_back(daoPages.reads);
    daoWrites.push_back(daoPages.writes);
  }
  state.counters["dao_us"] = turns.firstMedian();
  state.counters["raw_us"] = turns.secondMedian();
  state.counters["ratio"] = turns.ratio();
  state.counters["dao_p98_us"] = turns.firstPercentile(0.98);
  state.counters["raw_p98_us"] = turns.secondPercentile(0.98);
  state.counters["job_us"] = bench::percentile(emptyJobs, 0.5);
  state.counters["stock_us"] = rawCheckout.stockCheckMedian();
  state.counters["dao_reads"] = bench::percentile(daoReads, 0.5);
  state.counters["dao_writes"] = bench::percentile(daoWrites, 0.5);
  state.counters["raw_reads"] = rawCheckout.pageReadsMedian();
  state.counters["raw_writes"] = rawCheckout.pageWritesMedian();
  state.counters["file_MB"] = megabytes(rawFile);
  state.counters["dao_wal_MB"] = megabytes(daoFile + "-wal");
  state.counters["raw_wal_MB"] = megabytes(rawFile + "-wal");
}
BENCHMARK(BM_Checkout)
    ->ArgNames({"synced", "stored"})
    ->ArgsProduct({{1, 0}, {100, 100'000, 1'000'000}})
    ->Iterations(400)  // a set count: each run of the function builds its history again
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The program's checkout over `stored` sales beside its checkout over 100, in
// turns in one run (growth: the first's median over the second's), so that a
// disk whose syncs slow down or speed up from one minute to the next moves
// both alike.
void BM_CheckoutGrowth(benchmark::State& state) {
  const bool synced = state.range(0) == 1;
  const int storedSales = static_cast<int>(state.range(1));
  BenchFolder folder;
  const std::string largeFile = folder.file("large.sqlite");
  const std::string smallFile = folder.file("small.sqlite");
  if (!roomForShops(state, largeFile, 1, storedSales)) return;
  buildShop(largeFile, storedSales);
  buildShop(smallFile, 100);
  settle({largeFile, smallFile});
  ProgramShop large(largeFile, synced);
  ProgramShop small(smallFile, synced);
  bench::TimedInTurns turns;
  for (auto _ : state) {
    large.refillCart();
    small.refillCart();
    state.SetIterationTime(turns.run([&] { large.checkout(); }, [&] { small.checkout(); }));
  }
  state.counters["large_us"] = turns.firstMedian();
  state.counters["small_us"] = turns.secondMedian();
  state.counters["growth"] = turns.ratio();
}
BENCHMARK(BM_CheckoutGrowth)
    ->ArgNames({"synced", "stored"})
    ->ArgsProduct({{1, 0}, {100'000, 1'000'000}})
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
