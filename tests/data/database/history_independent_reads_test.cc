// SPDX-License-Identifier: MIT
// The reads a shop repeats all day cost the same whatever history the file
// holds: the checkout (its look-up of the cart's active pre-sale above all)
// and today's audit entries of one user. Measured in SQLite's own count of
// virtual-machine steps, which a table or index range read row by row raises
// with every row and a keyed seek does not.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "data/daos/audit_logs_dao.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/types/date_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

using testing::kDay;

int addSteps(unsigned type, void* total, void* statement, void*) {
  if (type == SQLITE_TRACE_PROFILE) {
    *static_cast<std::int64_t*>(total) +=
        sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
  }
  return 0;
}

// The steps of every statement in between: each reports when it ends, and
// one that is still open at the end is swept.
std::int64_t sweepSteps(sqlite3* handle) {
  std::int64_t steps = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s != nullptr; s = sqlite3_next_stmt(handle, s)) {
    steps += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
  }
  return steps;
}

class HistoryIndependentReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')",
             "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', 'ana', 0, 0)",
             "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo')",
             "INSERT INTO products (id, name, stock) VALUES ('latte', 'Latte', 1e9), ('cookie', 'Galleta', 1e9)",
             "INSERT INTO cart_instances (id, user_id, name) VALUES ('cart', 'ana', 'Caja')",
             "INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('first', 'cart', 'active')",
             "INSERT INTO audit_logs (id, action, entity_type, user_id) "
             "VALUES ('today-1', 'create', 'sale', 'ana'), ('today-2', 'update', 'sale', 'ana')",
         }) {
      runUntilComplete(db->customStatement(sql));
    }
  }

  // `count` more paid sales of the cart, a day or more ago, each with its
  // paid pre-sale and an audit entry of the user.
  void addHistory(int count) {
    const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(count) + ") ";
    const std::string key = "'" + std::to_string(historyBatch_++) + "-' || i";
    const std::string old = std::to_string(DateTime::now().secondsSinceEpoch() - 2 * kDay) + " - i";
    for (const std::string& sql : {
             rows + "INSERT INTO sales (id, total, amount_paid, change, working_turn_id, payment_method, created_at) "
                    "SELECT 'sale-' || " + key + ", 4.0, 4.0, 0.0, 'turn', 'cash', " + old + " FROM n",
             rows + "INSERT INTO pre_sales (id, cart_instance_id, sale_id, status, created_at) "
                    "SELECT 'paid-' || " + key + ", 'cart', 'sale-' || " + key + ", 'paid', " + old + " FROM n",
             rows + "INSERT INTO audit_logs (id, action, entity_type, user_id, created_at) "
                    "SELECT 'log-' || " + key + ", 'create', 'sale', 'ana', " + old + " FROM n",
         }) {
      runUntilComplete(db->customStatement(sql));
    }
  }

  // SQLite's steps for what `work` sends to the database.
  std::int64_t stepsOf(const std::function<void()>& work) {
    std::int64_t total = 0;
    runUntilComplete(db->run({}, [&total](DatabaseSession& s) {
      sweepSteps(s.connection().handle());
      sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_PROFILE, addSteps, &total);
    }));
    work();
    runUntilComplete(db->run({}, [&total](DatabaseSession& s) {
      sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr);
      total += sweepSteps(s.connection().handle());
    }));
    return total;
  }

  void checkout() {
    NewSale sale{.workingTurnId = "turn", .paymentMethod = "cash", .total = 10.0, .amountPaid = 10.0,
                 .items = {{.price = 2.0, .productId = "latte", .quantity = 2, .total = 4.0},
                           {.price = 2.0, .productId = "cookie", .quantity = 3, .total = 6.0}}};
    preSaleId_ = runUntilComplete(db->salesDao().checkout(
                                      {.sale = std::move(sale), .cartInstanceId = "cart", .preSaleId = preSaleId_}))
                     .preSaleId;
  }

  void todaysEntriesOfAna() {
    const std::int64_t now = DateTime::now().secondsSinceEpoch();
    const AuditLogFilter today{.userId = "ana", .startDate = DateTime::fromSeconds(now - now % kDay),
                               .endDate = DateTime::fromSeconds(now + kDay)};
    runUntilComplete(db->run({}, [today](DatabaseSession& s) { return AuditLogsDao::getLogsOn(s, today).size(); }));
  }

  testing::TemporaryFolder folder;
  std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});

 private:
  int historyBatch_ = 0;
  std::string preSaleId_ = "first";
};

TEST_F(HistoryIndependentReadsTest, HotReadsDoNotGrowWithTheStoredSales) {
  const struct {
    const char* name;
    std::function<void()> run;
  } reads[] = {
      {"checkout", [this] { checkout(); }},
      {"today's audit entries of one user", [this] { todaysEntriesOfAna(); }},
  };
  addHistory(20);
  for (const auto& read : reads) read.run();  // statements prepared, caches warm
  std::int64_t few[std::size(reads)];
  for (std::size_t i = 0; i < std::size(reads); ++i) few[i] = stepsOf(reads[i].run);

  addHistory(3000);
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    const std::int64_t many = stepsOf(reads[i].run);
    EXPECT_GT(few[i], 0) << reads[i].name;
    // A row read per stored sale would add thousands of steps.
    EXPECT_LE(many, few[i] + few[i] / 10) << reads[i].name << ": " << few[i] << " steps with 20 sales, " << many
                                          << " with 3020";
  }
}

}  // namespace
}  // namespace tarvex
