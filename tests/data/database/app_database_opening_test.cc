// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/daos/app_settings_dao.h"
#include "data/daos/areas_dao.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/cart_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/currencies_dao.h"
#include "data/daos/exchange_rates_dao.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/users_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_location.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/tables/all_tables.h"
#include "data/tables/payment_methods.h"
#include "data/tables/protected_mutation_receipts.h"
#include "data/tables/table_description.h"
#include "data/tables/areas.h"
#include "data/tables/customers.h"
#include "data/database/database_fixture.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/steady_database.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::DatabaseFixture;
using testing::runUntilComplete;

// The file as another process would see it, after the database let go.
int storedUserVersion(const std::string& file) {
  // Opens the file read-only beside the database, so the look itself cannot create or change it.
  // The tests call it after close().
  sqlite::Connection raw(file, sqlite::OpenMode::readOnly);
  return raw.userVersion();
}

// Makes a file that carries a version before the database sees it. The folder has to be made
// first, because SQLite creates a missing file but not a missing folder.
void createFileAtVersion(const std::string& file, int version) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  sqlite::Connection raw(file, sqlite::OpenMode::readWriteCreate);
  raw.exec("CREATE TABLE marker (x INTEGER)");
  raw.setUserVersion(version);
}

// The first statement brings about the opening, and the rest reads what it left behind: the
// connection's settings, the tables and, after closing, the recorded version.
TEST(AppDatabaseOpening, NewFileGetsItsFolderWalTablesAndVersion) {
  DatabaseFixture fixture;
  auto db = fixture.open();
  const auto rows = runUntilComplete(db->customSelect("PRAGMA journal_mode"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows[0].at(0)), "wal");
  // Checked while the database is open, because SQLite normally removes the -wal file when the
  // last connection closes.
  for (const std::string& file : {fixture.file, fixture.file + "-wal"}) {
    const auto permissions = std::filesystem::status(file).permissions();
    // The mask keeps the read, write and execute bits of group and others, and none of them may be
    // set.
    EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << file << " is open to others";  // it holds password hashes
  }
  // The busy timeout, in milliseconds, and the foreign key switch belong to a connection and are
  // not stored in the file, so they are asked of the database's own connection.
  const auto timeout = runUntilComplete(db->customSelect("PRAGMA busy_timeout"));
  EXPECT_EQ(std::get<std::int64_t>(timeout[0].at(0)), 5000);
  const auto fk = runUntilComplete(db->customSelect("PRAGMA foreign_keys"));
  EXPECT_EQ(std::get<std::int64_t>(fk[0].at(0)), 1);

  // Tables exist in create order (sqlite_master keeps creation order).
  const auto tables = runUntilComplete(
      db->customSelect("SELECT name FROM sqlite_master WHERE type = ? ORDER BY rowid", {std::string("table")}));
  std::vector<std::string> created;
  for (const auto& row : tables) {
    const auto& name = std::get<std::string>(row.at(0));
    // SQLite makes sqlite_sequence itself when a table uses AUTOINCREMENT, so it is in no declared
    // list and is skipped.
    if (name != "sqlite_sequence") created.push_back(name);
  }
  std::vector<std::string> expected;
  for (const TableInfo* table : allTableInfos()) expected.emplace_back(table->sqlName);
  // Comparing whole vectors checks the order as well as the names.
  EXPECT_EQ(created, expected);
  runUntilComplete(db->close());

  // A new file has no earlier version, which the hook records as none. The upgrade hook does not
  // run.
  EXPECT_EQ(fixture.log->calls, (std::vector<std::string>{"onCreate", "beforeOpen(none,57)"}));
  EXPECT_EQ(storedUserVersion(fixture.file), 57);
}

// The version recorded in the file before opening, and the hook calls expected from it.
struct VersionCase {
  int recorded;
  std::vector<std::string> calls;
};

class AppDatabaseOpeningAtVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(AppDatabaseOpeningAtVersion, RunsTheHooksForTheRecordedVersion) {
  const VersionCase& c = GetParam();
  DatabaseFixture fixture;
  createFileAtVersion(fixture.file, c.recorded);
  auto db = fixture.open();
  // Any statement would do here. Making the object does not open the file, so without one no hook
  // would run.
  runUntilComplete(db->customSelect("SELECT 1"));
  runUntilComplete(db->close());
  EXPECT_EQ(fixture.log->calls, c.calls);
  EXPECT_EQ(storedUserVersion(fixture.file), 57);
}

// An equal version runs only beforeOpen. A different one runs onUpgrade first, and that includes
// 60, which is above the current 57. In each case the file ends at 57.
INSTANTIATE_TEST_SUITE_P(
    Versions, AppDatabaseOpeningAtVersion,
    ::testing::Values(VersionCase{57, {"beforeOpen(57,57)"}},
                      VersionCase{30, {"onUpgrade(30,57)", "beforeOpen(30,57)"}},
                      VersionCase{23, {"onUpgrade(23,57)", "beforeOpen(23,57)"}},
                      VersionCase{60, {"onUpgrade(60,57)", "beforeOpen(60,57)"}}));

TEST(AppDatabaseOpening, CreatingTheObjectTouchesNoFile) {
  DatabaseFixture fixture;
  {
    // The inner block destroys the database before the checks, so neither making it, asking for a
    // table nor destroying it may create anything.
    auto db = fixture.open();
    auto& first = db->paymentMethods();
    EXPECT_EQ(&first, &db->paymentMethods());  // the same description on every get
    EXPECT_EQ(first.aliasedName(), "payment_methods");
  }
  // Looks for the folder and not just the file, since the opening would make that first.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(fixture.file).parent_path()));
  EXPECT_TRUE(fixture.log->calls.empty());
}

// The shape of a data-access object: attached to the database it is made with.
struct CountingDao {
  // Counts its own constructions and keeps the database it was given, so the test can see both how
  // often and with what dao() makes an object.
  explicit CountingDao(AppDatabase& database) : database(&database) { ++made; }
  AppDatabase* database;
  static inline int made = 0;
};

TEST(AppDatabaseOpening, DataAccessObjectsAreMadeOnceOnFirstUse) {
  DatabaseFixture fixture;
  auto db = fixture.open();
  // The counter is static and outlives a single test, so it is reset before use.
  CountingDao::made = 0;
  CountingDao& first = db->dao<CountingDao>();
  EXPECT_EQ(&first, &db->dao<CountingDao>());
  EXPECT_EQ(first.database, db.get());
  EXPECT_EQ(CountingDao::made, 1);
}

TEST(AppDatabaseOpening, AllTablesAreTheGettersDescriptionsInCreateOrder) {
  DatabaseFixture fixture;
  auto db = fixture.open();
  const std::vector<TableDescription*> tables = db->allTables();
  // An ASSERT, because the loop below indexes both lists by the same position.
  ASSERT_EQ(tables.size(), allTableInfos().size());
  // Addresses are compared, so both lists have to refer to the same description objects and not to
  // equal copies.
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(&tables[i]->info(), allTableInfos()[i]);
  EXPECT_EQ(tables.front(), &db->areas());
  EXPECT_EQ(tables.back(), &db->protectedMutationReceipts());
  EXPECT_EQ(db->allSchemaEntities(), tables);
}

TEST(AppDatabaseOpening, SeedingTheDefaultExpenseCategoriesAddsOnlyTheMissingOnes) {
  DatabaseFixture fixture;  // its hooks create the tables and seed nothing
  auto db = fixture.open();
  runUntilComplete(db->seedDefaultExpenseCategories());
  // Takes one row out of the middle so that the second seeding finds a gap among the existing
  // ones.
  runUntilComplete(db->customStatement("DELETE FROM expense_categories WHERE rowid = 3"));
  runUntilComplete(db->seedDefaultExpenseCategories());
  const auto rows = runUntilComplete(db->customSelect("SELECT COUNT(*), COUNT(DISTINCT name) FROM expense_categories"));
  // After the delete 15 rows are left. Adding only the missing one gives 16, while adding the full
  // set again would give 31 with the same 16 distinct names.
  EXPECT_EQ(std::get<std::int64_t>(rows[0].at(0)), 16);
  EXPECT_EQ(std::get<std::int64_t>(rows[0].at(1)), 16);
}

TEST(AppDatabaseOpening, AFailedOpeningFailsTheStatementAndKeepsTheVersion) {
  DatabaseFixture fixture;
  createFileAtVersion(fixture.file, 40);
  // Set before the first statement, because that is when the opening and its hooks run.
  fixture.log->failBeforeOpen = true;
  auto db = fixture.open();
  EXPECT_THROW(runUntilComplete(db->customSelect("SELECT 1")), std::runtime_error);
  // The next statement starts the opening again.
  fixture.log->failBeforeOpen = false;
  // The same object is used again, so a failed opening does not leave the database unusable.
  runUntilComplete(db->customSelect("SELECT 1"));
  runUntilComplete(db->close());
  // The upgrade appears twice: the failed attempt did not record version 57, so the second one
  // started from 40 again.
  EXPECT_EQ(fixture.log->calls,
            (std::vector<std::string>{"onUpgrade(40,57)", "beforeOpen(40,57)", "onUpgrade(40,57)", "beforeOpen(40,57)"}));
  EXPECT_EQ(storedUserVersion(fixture.file), 57);
}

TEST(AppDatabaseOpening, AFolderThatCannotBeMadeFailsTheFirstStatement) {
  DatabaseFixture fixture;
  // A file where the folder should be.
  std::filesystem::create_directories(fixture.folder.path() / "nested");
  { sqlite::Connection blocker((fixture.folder.path() / "nested" / "dir").string(), sqlite::OpenMode::readWriteCreate); }
  // Making the object succeeds even here. The error appears with the first statement, and its type
  // is left open.
  auto db = fixture.open();
  EXPECT_ANY_THROW(runUntilComplete(db->customSelect("SELECT 1")));
}

TEST(AppDatabaseOpening, StatementsRunOnTheWorkerOnly) {
  DatabaseFixture fixture;
  auto db = fixture.open();
  // Called on the test's own thread, which is not the worker. The same question asked inside a job
  // gives true.
  EXPECT_FALSE(db->onWorker());
  const bool onWorker = runUntilComplete(db->run({}, [&](DatabaseSession&) { return db->onWorker(); }));
  EXPECT_TRUE(onWorker);
}

TEST(AppDatabaseOpening, TheDefaultFileLivesInTheApplicationSupportFolder) {
  const std::string path = databaseFilePath();
  // Only the ending is compared, since what comes before it depends on the machine.
  EXPECT_TRUE(path.ends_with("/com.tarvexpos.app/my_database.sqlite")) << path;
}

// 2025-03-04 10:00:00 UTC, far from any run's own time.
constexpr std::int64_t kStopped = 1741082400;

// Builds the n-th id of the count. The number goes into the first eight digits in hexadecimal, so
// 7 gives 00000007 and 10 gives 0000000a, followed by the fixed rest.
std::string countedId(int n) {
  // An id has 36 characters, and one more is needed for the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-000000000000", static_cast<unsigned>(n));
  return text;
}

// A counted id (steadyDatabaseOptions), never a random one.
bool isCounted(const std::string& id) { return id.size() == 36 && id.ends_with("-0000-4000-8000-000000000000"); }

// The writes that stamp new rows take the time and the ids from the options:
// with a stopped clock and counted ids, every new row of the table below
// carries that time and an id of the count, and a change made once the clock
// moved on carries the new time.
TEST(AppDatabaseOptionsTest, NewRowsCarryTheOptionsTimeAndIds) {
  // Declared before the database, so the folder is still there when the database is destroyed.
  testing::TemporaryFolder folder;
  // Shared with the database through its options, so moving this clock later changes the time the
  // database stamps.
  auto clock = std::make_shared<testing::ManualClock>(Clock::TimePoint(std::chrono::seconds(kStopped)));
  AppDatabase db(testing::steadyDatabaseOptions((folder.path() / "shop.sqlite").string(), clock));
  // The user and the product bring their own ids and take none from the count, which is why the
  // purchase below gets number 1.
  runUntilComplete(db.users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
  runUntilComplete(db.products().insert(
      ProductsCompanion::insert("Café", {.id = std::string("p"), .unitaryPriceBuy = 1.0, .stock = 10.0})));
  // Ids come from the count from here on, one after another.
  const std::string purchase = runUntilComplete(db.purchasesDao().createPurchase(
      {PurchaseItemInput{.productId = std::string("p"), .quantity = 2.0, .unitaryPriceBuy = 1.5}}, "ana", {}));
  const std::string waste =
      runUntilComplete(db.mermasDao().createMerma(StockEntityType::product, "p", MermaReason::expired, 1.0, "ana"));
  const std::string expense = runUntilComplete(
      db.expensesDao().createExpense(ExpensesCompanion::insert("Otro", "Hielo", 3.0, "ana")));
  const std::string entry = runUntilComplete(
      db.auditLogsDao().log(AuditAction::create, "product", std::string("p"), std::nullopt, std::string("ana"),
                            std::string("Ana"), UserRole::admin));
  const std::string user = runUntilComplete(db.usersDao().createUser(UsersCompanion::insert("Leo", "clave-1"), {}));
  runUntilComplete(db.areas().insert(AreasCompanion::insert("Cocina")));

  // The numbers follow the order of the writes above, and the purchase takes two, one for itself
  // and one for its line. Another write in between that needs an id would shift all that follow.
  EXPECT_EQ(purchase, countedId(1));
  EXPECT_EQ(testing::valueText(db, "SELECT id FROM purchase_items"), countedId(2))
      << "the line's id: the table's own default";
  EXPECT_EQ(waste, countedId(3));
  EXPECT_EQ(expense, countedId(4));
  EXPECT_EQ(entry, countedId(5));
  EXPECT_EQ(user, countedId(6));
  EXPECT_EQ(testing::valueText(db, "SELECT id FROM areas"), countedId(7));

  const std::string stopped = std::to_string(kStopped);
  for (const char* table : {"purchases", "mermas", "expenses", "audit_logs"}) {
    // If the smallest and the largest time both equal the stopped one, no row in the table has
    // another, however many there are.
    EXPECT_EQ(testing::valueText(db, std::string("SELECT MIN(created_at) || '-' || MAX(created_at) FROM ") + table),
              stopped + "-" + stopped)
        << table;
  }
  EXPECT_EQ(testing::valueText(db, "SELECT created_at FROM users WHERE id = '" + user + "'"), stopped);
  EXPECT_EQ(testing::valueText(db, "SELECT created_at FROM products WHERE id = 'p'"), stopped)
      << "a table insert that leaves out a time whose default is the moment of the insert";
  // The purchase and the waste both changed this product's stock, and that is what set its update
  // time.
  EXPECT_EQ(testing::valueText(db, "SELECT updated_at FROM products WHERE id = 'p'"), stopped) << "the stock's change";

  // Each write below makes one row: its id (returned) and, where the table
  // has one, its time (`timeOf`, with "?" for the id).
  std::string cart, preSale, turn, run, currency;
  // One write to check. It creates its row when called and so has to run once, and timeOf is null
  // where no time is checked.
  struct NewRow {
    const char* what;
    std::function<std::string()> write;
    const char* timeOf;
  };
  // The order matters: the writes capture the strings above by reference, and later ones use what
  // earlier ones stored. The cart comes before its line and the pre-sale, and the turn before the
  // kitchen order and the sale.
  const std::vector<NewRow> rows{
      {"a cart", [&] { return cart = runUntilComplete(db.cartDao().createCartInstance("ana", "Mesa 1")); }, nullptr},
      {"a cart's line", [&] { return runUntilComplete(db.cartDao().insertItemToCart(cart, "p", 1)); }, nullptr},
      {"a pre-sale", [&] { return preSale = runUntilComplete(db.preSalesDao().createPreSale(cart)); },
       "SELECT created_at FROM pre_sales WHERE id = ?"},
      {"a working turn", [&] { return turn = runUntilComplete(db.workingTurnsDao().openWorkingTurn("ana", {}, 0.0)); },
       "SELECT start_time FROM working_turns WHERE id = ?"},
      {"a kitchen order",
       [&] {
         // The query names no particular area, which works because Cocina is the only one so far.
         // Barra is added by the last entry for that reason.
         return runUntilComplete(db.comandasDao().createComanda(
             testing::valueText(db, "SELECT id FROM areas"), {ComandaItemInput{.productId = "p"}}, preSale,
             ComandaStatus::pendiente, turn));
       },
       "SELECT created_at FROM comandas WHERE id = ?"},
      {"a kitchen order's line", [&] { return testing::valueText(db, "SELECT id FROM comanda_items"); }, nullptr},
      {"a sale",
       [&] {
         // The payment method is given by the id of a stored row. MIN(id) picks one without the
         // test having to know its name.
         return runUntilComplete(db.salesDao().createSale(
             {.workingTurnId = turn, .paymentMethod = testing::valueText(db, "SELECT MIN(id) FROM payment_methods"),
              .total = 2.0, .amountPaid = 2.0, .subtotal = 2.0,
              .items = {SaleLineInput{.price = 2.0, .productId = "p", .quantity = 1, .total = 2.0}}}));
       },
       "SELECT created_at FROM sales WHERE id = ?"},
      {"a payroll run",
       [&] {
         // The period is one day, 86400 seconds, and ends at the stopped time.
         return run = runUntilComplete(db.payrollDao().createRun(PayrollRunsCompanion::insert(
                    "ana", DateTime::fromSeconds(kStopped - 86400), DateTime::fromSeconds(kStopped),
                    PayrollStatus::draft, {})));
       },
       "SELECT created_at FROM payroll_runs WHERE id = ?"},
      {"a payroll line",
       [&] {
         return runUntilComplete(
             db.payrollDao().addItem(PayrollItemsCompanion::insert(run, PayrollConcept::bonus, 10.0, {})));
       },
       "SELECT created_at FROM payroll_items WHERE id = ?"},
      {"a product", [&] { return runUntilComplete(db.productsDao().createProduct(ProductsCompanion::insert("Té", {}))); },
       "SELECT created_at FROM products WHERE id = ?"},
      {"an ingredient",
       [&] {
         return runUntilComplete(db.ingredientsDao().createIngredient(
             IngredientsCompanion::insert("Leche", 1.0, 5.0, 1.0, UnitType::ml, {})));
       },
       "SELECT created_at FROM ingredients WHERE id = ?"},
      {"a currency",
       [&] {
         // The id is kept because the exchange rate in the next entry refers to this currency.
         return currency = runUntilComplete(
                    db.currenciesDao().createCurrencyIfNotExists(CurrenciesCompanion::insert("EUR", "Euro", {})));
       },
       nullptr},
      {"an exchange rate",
       [&] { return runUntilComplete(db.exchangeRatesDao().createExchangeRate(ExchangeRatesCompanion::insert(currency, 1.1, {}))); },
       "SELECT created_at FROM exchange_rates WHERE id = ?"},
      {"a catalogue row", [&] { return runUntilComplete(db.areasDao().createArea(AreasCompanion::insert("Barra"))); },
       "SELECT created_at FROM areas WHERE id = ?"},
  };
  std::set<std::string> ids;
  for (const NewRow& row : rows) {
    const std::string id = row.write();
    // A random id would have the same length but not the fixed ending.
    EXPECT_TRUE(isCounted(id)) << row.what << ": " << id;
    // The set spans all the tables, so an id given twice is noticed even when the two rows are of
    // different kinds.
    EXPECT_TRUE(ids.insert(id).second) << row.what << ": " << id << " again";
    if (row.timeOf == nullptr) continue;
    const auto stamped = runUntilComplete(db.customSelect(row.timeOf, {id}));
    // Exactly one row also proves that the returned id is the one stored. It stops the test here,
    // before the row is indexed.
    ASSERT_EQ(stamped.size(), 1u) << row.what;
    EXPECT_EQ(std::get<std::int64_t>(stamped[0].at(0)), kStopped) << row.what;
  }

  // The clock moved on: the changes below are stamped with the new time.
  clock->advance(std::chrono::hours(1));
  // One hour is 3600 seconds. From here on the old and the new time differ, so a stamp left
  // unchanged shows up.
  const std::string later = std::to_string(kStopped + 3600);
  runUntilComplete(db.usersDao().changePassword(user, "clave-2"));
  EXPECT_EQ(testing::valueText(db, "SELECT updated_at FROM users WHERE id = '" + user + "'"), later);
  ASSERT_TRUE(runUntilComplete(db.productsDao().deductStock("p", 1)));
  EXPECT_EQ(testing::valueText(db, "SELECT updated_at FROM products WHERE id = 'p'"), later) << "a stock edit";
  runUntilComplete(db.payrollDao().updateRunStatus(run, PayrollStatus::confirmed));
  // No condition is needed, as the table holds a single run. The same goes for the one kitchen
  // order below.
  EXPECT_EQ(testing::valueText(db, "SELECT updated_at FROM payroll_runs"), later) << "a run's status";
  runUntilComplete(db.comandasDao().updateComandaStatus(testing::valueText(db, "SELECT id FROM comandas"),
                                                         ComandaStatus::enPreparacion));
  EXPECT_EQ(testing::valueText(db, "SELECT updated_at FROM comandas"), later) << "a kitchen order's status";
  // Passing an id does not affect the time: the row is new, so it carries the moved clock's time.
  runUntilComplete(db.customers().insert(CustomersCompanion::insert("Eva", {.id = std::string("eva")})));
  EXPECT_EQ(testing::valueText(db, "SELECT created_at FROM customers WHERE id = 'eva'"), later) << "a new customer";
  // The id p exists already, so this updates the row instead of adding one. The name changes, but
  // the creation time left out of the companion is not filled in again.
  runUntilComplete(db.products().insert(ProductsCompanion::insert("Café solo", {.id = std::string("p")}),
                                        InsertMode::updateOnConflict));
  EXPECT_EQ(testing::valueText(db, "SELECT name || ' ' || created_at FROM products WHERE id = 'p'"),
            "Café solo " + stopped)
      << "a write over an existing row keeps the time it was made";
  // This setting has not been written by the test before, and its row has to carry the new time as
  // well.
  runUntilComplete(db.appSettingsDao().set("ticket_footer", "Gracias"));
  EXPECT_EQ(testing::valueText(db, "SELECT updated_at FROM app_settings WHERE key = 'ticket_footer'"), later)
      << "a setting";
  runUntilComplete(db.close());
}

}  // namespace
}  // namespace tarvex
