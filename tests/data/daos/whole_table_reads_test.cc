// SPDX-License-Identifier: MIT
// The reads and deletes by column values of a declared table that the server's
// commands and the replica run: every condition applies, the insertion order
// and the limit hold, and a column the table does not declare never reaches SQL.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/daos/whole_table_reads.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/customers.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Each test starts from the same four rows, chosen so that a phone, an email and the two together
// each pick a different set of ids.
class WholeTableReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Inserted in an order that is neither the ids' nor the names'.
    runUntilComplete(db->customStatement(
        "INSERT INTO customers (id, name, phone, email) VALUES ('c', 'Cora', '555', 'a@x'), "
        "('a', 'Ana', '555', 'b@x'), ('b', 'Bea', '555', 'a@x'), ('d', 'Dan', '777', 'a@x')"));
  }

  // Runs the job on the database's worker and waits for it here, so a test can call functions that
  // need a session. The job's result comes back, and so does an exception thrown in it, which the
  // refusal test relies on.
  template <class Job>
  auto onWorker(Job job) {
    return runUntilComplete(db->run({}, std::move(job)));
  }

  // Declared before db because members are destroyed in reverse order, so the database goes first
  // and the fixture after it.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(WholeTableReadsTest, EveryConditionAppliesInInsertionOrderUpToTheLimit) {
  struct Case {
    const char* name;
    RowsWhere rows;
    std::vector<std::string> ids;
  };
  // With two columns, phone 555 leaves c, a and b, and email a@x then drops a. With the limit, a@x
  // matches c, b and d, and 2 cuts off d.
  const std::vector<Case> cases = {
      {"one column", {.where = {{"phone", std::string("555")}}, .order = RowOrder::inserted}, {"c", "a", "b"}},
      {"two columns",
       {.where = {{"phone", std::string("555")}, {"email", std::string("a@x")}}, .order = RowOrder::inserted},
       {"c", "b"}},
      {"limit", {.where = {{"email", std::string("a@x")}}, .order = RowOrder::inserted, .limit = 2}, {"c", "b"}},
      {"no match", {.where = {{"phone", std::string("000")}}, .order = RowOrder::asRead}, {}},
      {"every row", {.order = RowOrder::inserted}, {"c", "a", "b", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(onWorker([&](DatabaseSession& s) { return idsWhereOn(s, customersTableInfo(), c.rows); }), c.ids);
    // The same RowsWhere goes through both functions, so ids and whole rows must agree in content
    // and order.
    const std::vector<Customer> rows =
        onWorker([&](DatabaseSession& s) { return rowsWhereOn<Customer>(s, customersTableInfo(), c.rows); });
    std::vector<std::string> rowIds;
    for (const Customer& row : rows) rowIds.push_back(row.id);
    EXPECT_EQ(rowIds, c.ids);
  }
}

TEST_F(WholeTableReadsTest, AColumnTheTableDoesNotDeclareIsRefusedBeforeAnyStatement) {
  // The first name is merely unknown. The second holds a double quote, which would end a quoted
  // identifier, and the third would read as a condition if placed unquoted.
  for (const char* column : {"nickname", "phone\" = '555' OR \"1", "1 = 1 OR phone"}) {
    SCOPED_TRACE(column);
    const RowsWhere rows{.where = {{column, std::string("555")}}};
    EXPECT_THROW(onWorker([&](DatabaseSession& s) { return idsWhereOn(s, customersTableInfo(), rows); }),
                 std::invalid_argument);
    EXPECT_THROW(onWorker([&](DatabaseSession& s) {
                   return deleteRowsWhereOn(s, customersTableInfo(), {{column, std::string("555")}});
                 }),
                 std::invalid_argument);
  }
  // An empty RowsWhere selects every row, so four ids show that the refused deletes removed
  // nothing.
  EXPECT_EQ(onWorker([](DatabaseSession& s) { return idsWhereOn(s, customersTableInfo(), {}); }).size(), 4u);
}

TEST_F(WholeTableReadsTest, ADeleteRemovesOnlyTheRowsThatMatchEveryValue) {
  // Rows c and b hold both values. Row a differs in email and d in phone, so the result is 2 and
  // those two stay.
  EXPECT_EQ(onWorker([](DatabaseSession& s) {
              return deleteRowsWhereOn(s, customersTableInfo(),
                                       {{"phone", std::string("555")}, {"email", std::string("a@x")}});
            }),
            2);
  EXPECT_EQ(onWorker([](DatabaseSession& s) {
              return idsWhereOn(s, customersTableInfo(), {.order = RowOrder::inserted});
            }),
            (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(onWorker([](DatabaseSession& s) { return rowExistsOn(s, customersTableInfo(), "a"); }));
  EXPECT_FALSE(onWorker([](DatabaseSession& s) { return rowExistsOn(s, customersTableInfo(), "c"); }));
}

}  // namespace
}  // namespace tarvex
