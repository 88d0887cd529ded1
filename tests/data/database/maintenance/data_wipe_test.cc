// SPDX-License-Identifier: MIT
// The factory reset's wipe on a real database file: every business table
// emptied in an order the foreign keys accept, the defaults of a new database
// seeded again, and nothing deleted when a step fails.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/database/app_database.h"
#include "data/database/maintenance/data_wipe.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Fills a file database with linked rows in the constructor, deletes them, and judges the outcome
// by row counts alone. A test either compares a map of counts taken before the wipe with one taken
// afterwards, or asks for single tables by name. Database work is asynchronous, so the main loop
// is driven until the deletion completes before anything is counted.
class DataWipeTest : public ::testing::Test {
 protected:
  DataWipeTest() {
    // Order matters where foreign keys are enforced: 'u1' goes in before the permission and
    // payroll run that name it, and 'pr1' before its item 'pi1'.
    const char* rows[] = {
        "INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', 'x', 'admin')",
        "INSERT INTO permissions (id, user_id, module) VALUES ('pm1', 'u1', 'pos')",
        "INSERT INTO employee_payroll_config (id, user_id, pay_period) VALUES ('pc1', 'u1', 'monthly')",
        "INSERT INTO payroll_runs (id, user_id, period_start, period_end, status) VALUES "
        "('pr1', 'u1', 1700000000, 1702000000, 'paid')",
        "INSERT INTO payroll_items (id, run_id, concept, amount) VALUES ('pi1', 'pr1', 'base', 300)",
        "INSERT INTO areas (id, name) VALUES ('cocina', 'Cocina')",
        "INSERT INTO user_areas (id, user_id, area_id) VALUES ('ua1', 'u1', 'cocina')",
        "INSERT INTO product_categories (id, name) VALUES ('pc1', 'Bebidas')",
        "INSERT INTO products (id, name, category_id, area_id) VALUES ('p1', 'Café', 'pc1', 'cocina')",
        "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'u1', 1700000000, 50)",
        "INSERT INTO sales (id, total, amount_paid, change, working_turn_id) VALUES ('s1', 5, 5, 0, 't1')",
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES "
        "('si1', 's1', 'p1', 2, 2.5, 5)",
        "INSERT INTO currencies (id, code, name, exchange_rate, symbol) VALUES ('usd', 'USD', 'Dólar', 1, '$')",
        "INSERT INTO exchange_rates (id, currency_id, rate) VALUES ('er1', 'usd', 36.5)",
        "INSERT INTO audit_logs (id, action, entity_type) VALUES ('a1', 'login', 'user')",
        "INSERT INTO app_settings (key, value) VALUES ('businessName', 'Café')",
        "INSERT INTO protected_mutation_receipts (id, command_id, request_fingerprint) VALUES ('r1', 'c1', 'f')",
    };
    for (const char* sql : rows) testing::execOn(*db, sql);
  }
  ~DataWipeTest() override { runUntilComplete(db->close()); }

  // COUNT(*) gives one integer row even for an empty table, so front() and the int64 read hold.
  // The name is pasted into the SQL, so it must be a plain table name.
  std::int64_t count(const std::string& table) {
    return std::get<std::int64_t>(testing::selectOn(*db, "SELECT COUNT(*) FROM " + table).front().at(0));
  }
  std::map<std::string, std::int64_t> counts() {
    std::map<std::string, std::int64_t> all;
    for (const auto& table : testing::selectOn(*db, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
      const std::string name = std::get<std::string>(table.at(0));
      all[name] = count(name);
    }
    return all;
  }

  // Declared before db because db's path comes from it; members are destroyed in reverse, so the
  // database goes before its folder.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "shop.sqlite").string(), nullptr, false});
};

TEST_F(DataWipeTest, EveryTableIsEmptiedButTheDefaultsOfANewDatabaseAndTheServersReceipts) {
  // Taken after the constructor's inserts, none of which touch expense_categories or
  // payment_methods, so for those two it holds just the seeded defaults.
  const auto before = counts();
  runUntilComplete(wipeDatabase(*db));

  for (const auto& [table, rows] : counts()) {
    if (table == "expense_categories") {
      EXPECT_EQ(rows, before.at(table)) << "the sixteen defaults, seeded again";
    } else if (table == "payment_methods") {
      EXPECT_EQ(rows, before.at(table)) << "the built-in methods, seeded again";
    } else if (table == "protected_mutation_receipts") {
      EXPECT_EQ(rows, 1);
    } else if (table != "schema_version" && table.rfind("sqlite_", 0) != 0) {
      EXPECT_EQ(rows, 0) << table;
    }
  }
  // Without these two checks, a database that never seeded any defaults would pass the equalities
  // above as 0 == 0.
  EXPECT_EQ(before.at("expense_categories"), 16);
  EXPECT_GT(before.at("payment_methods"), 0);
}

TEST_F(DataWipeTest, KeepingTheUsersKeepsTheirPermissionsAndPayroll) {
  runUntilComplete(db->runInTransaction({}, [](DatabaseSession& s) { deleteAllRowsOn(s, /*preserveUsers=*/true); }));
  for (const char* kept : {"users", "permissions", "employee_payroll_config", "payroll_runs", "payroll_items"}) {
    EXPECT_EQ(count(kept), 1) << kept;
  }
  // user_areas is emptied although its user stays, and expense_categories is empty because the
  // deletion alone does not seed the defaults again.
  for (const char* emptied : {"user_areas", "sales", "products", "audit_logs", "currencies", "expense_categories"}) {
    EXPECT_EQ(count(emptied), 0) << emptied;
  }
}

TEST_F(DataWipeTest, AFailingDeletionDeletesNothing) {
  // The trigger fires per deleted row, so it relies on the 'usd' currency from the constructor.
  // ABORT undoes only the statement it stops; deletions made earlier in the same transaction come
  // back only if the whole transaction is rolled back.
  testing::execOn(*db, "CREATE TRIGGER keep_currencies BEFORE DELETE ON currencies BEGIN SELECT RAISE(ABORT, 'kept'); END");
  const auto before = counts();
  EXPECT_ANY_THROW(runUntilComplete(wipeDatabase(*db)));
  EXPECT_EQ(counts(), before);
}

}  // namespace
}  // namespace tarvex
