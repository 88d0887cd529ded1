// SPDX-License-Identifier: MIT
// The plain writes of customers, suppliers and expenses, run as the mutation
// service runs them: through the dispatch, on the worker.
#include <gtest/gtest.h>

#include <string>

#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/tables/customers.h"
#include "data/tables/suppliers.h"
#include "data/tables/users.h"
#include "network/server/commands/database_operations.h"
#include "network/server/server_database_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Sends customer, supplier and expense commands to the server database and checks the rows they
// leave. Here apply runs a command without collecting what it reports, so the tests judge it by
// reading back through customer and expense. Between commands some tests set a column directly
// with SQL, to plant a value that the next command has to keep. Where a customer edit clears what
// it leaves out, an expense edit keeps whom it was paid to.
class PeopleRoutinesTest : public testing::ServerDatabaseTest {
 protected:
  void SetUp() override {
    for (const char* id : {"ana", "luis"}) {
      runUntilComplete(db->users().insert(UsersCompanion::insert(id, "secret", {.id = std::string(id)})));
    }
  }

  // Returns nothing, but a routine's failure reaches the caller as an exception, which the
  // strict-reading tests rely on.
  void apply(OperationType type, const std::string& entityType, const std::string& entityId,
             std::optional<Json> data) {
    onWorker([op = Operation::make(type, entityType, entityId, std::move(data)), now = serverNow](DatabaseSession& session) {
      database_operations::execute(session, op, nullptr, now);
    });
  }

  // Gives nothing when no row has the id, which is how the tests see a delete or a refused create.
  std::optional<Customer> customer(const std::string& id) {
    return onWorker([id](DatabaseSession& s) {
      const sqlite::SqlValue key[] = {id};
      return singleRowAs<Customer>(s.select("SELECT * FROM customers WHERE id = ?", key));
    });
  }
  // Reads through the DAO's own query instead of a plain SELECT.
  std::optional<Expense> expense(const std::string& id) {
    return onWorker([id](DatabaseSession& s) { return ExpensesDao::selectExpense(s, id); });
  }
};

TEST_F(PeopleRoutinesTest, ACustomerCreateAndUpdateAreOnePath) {
  // An update with an empty entity id inserts the customer, taking c1 from the data.
  apply(OperationType::update, "customer", "", Json{{"id", "c1"}, {"name", "Marta"}, {"phone", "555"}});
  std::optional<Customer> stored = customer("c1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->phone, "555");
  EXPECT_DOUBLE_EQ(stored->defaultDiscountValue, 0);
  // Moves the creation time far from the server's, so that a write which stamped it anew would be
  // noticed.
  exec("UPDATE customers SET created_at = 1000 WHERE id = 'c1'");

  // A create on a stored id is treated as an edit and does not fail.
  apply(OperationType::create, "customer", "", Json{{"id", "c1"}, {"name", "Marta R."}, {"defaultDiscountValue", 5}});
  stored = customer("c1");
  EXPECT_EQ(stored->name, "Marta R.");
  EXPECT_EQ(stored->phone, std::nullopt);  // senders send whole entities
  EXPECT_DOUBLE_EQ(stored->defaultDiscountValue, 5);
  EXPECT_EQ(stored->createdAt.secondsSinceEpoch(), 1000);  // kept
  EXPECT_TRUE(stored->updatedAt.has_value());

  apply(OperationType::delete_, "customer", "c1", std::nullopt);
  EXPECT_FALSE(customer("c1"));
}

TEST_F(PeopleRoutinesTest, DataIsReadStrictly) {
  // Without an id or without data nothing happens.
  apply(OperationType::create, "supplier", "", Json{{"name", "Sin id"}});
  apply(OperationType::create, "customer", "c9", std::nullopt);
  EXPECT_EQ(onWorker([](DatabaseSession& s) { return s.select("SELECT id FROM suppliers").size(); }), 0u);
  EXPECT_FALSE(customer("c9"));

  // Unlike a missing id, data that has one but is otherwise wrong fails. Values are not converted:
  // "5" is no number, and the id 1 is an error and not an absent id.
  const Json wrong[] = {
      Json{{"id", "c1"}},                                               // no name
      Json{{"id", "c1"}, {"name", 7}},                                  // not a text
      Json{{"id", "c1"}, {"name", "Marta"}, {"defaultDiscountValue", "5"}},  // not a number
      Json{{"id", 1}, {"name", "Marta"}},                               // an id that is no text
  };
  for (const Json& data : wrong) {
    EXPECT_ANY_THROW(apply(OperationType::create, "customer", "", data)) << data.dump();
  }
  EXPECT_FALSE(customer("c1"));
  // The first of these has a creation time that is no date; the second names no user.
  EXPECT_ANY_THROW(apply(OperationType::create, "expense", "",
                         Json{{"id", "e1"}, {"description", "Luz"}, {"userId", "ana"}, {"createdAt", "ayer"}}));
  EXPECT_ANY_THROW(apply(OperationType::create, "expense", "", Json{{"id", "e1"}, {"description", "Luz"}}));
}

TEST_F(PeopleRoutinesTest, AnExpenseKeepsWhomItWasPaidTo) {
  // No category is sent, so the expense gets the default one.
  apply(OperationType::create, "expense", "",
        Json{{"id", "e1"}, {"description", "Luz"}, {"amount", 30}, {"userId", "ana"},
             {"createdAt", "2024-05-01T10:00:00.000"}});
  std::optional<Expense> stored = expense("e1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->category, "Otro");
  EXPECT_DOUBLE_EQ(stored->amount, 30);
  EXPECT_EQ(stored->createdAt, DateTime::parse("2024-05-01T10:00:00.000"));
  EXPECT_EQ(stored->paidToUserId, std::nullopt);

  // Set by SQL because the edits below do not send this field; they must leave it alone.
  exec("UPDATE expenses SET paid_to_user_id = 'luis' WHERE id = 'e1'");
  // An edit, with a date or without one, keeps the expense's own date.
  for (const Json& date : {Json(nullptr), Json("2025-01-01T00:00:00.000")}) {
    Json edit{{"id", "e1"}, {"category", "Servicios"}, {"description", "Luz"}, {"amount", 12.5}, {"userId", "ana"}};
    if (!date.is_null()) edit["createdAt"] = date;
    apply(OperationType::update, "expense", "e1", edit);
    stored = expense("e1");
    EXPECT_EQ(stored->category, "Servicios");
    EXPECT_DOUBLE_EQ(stored->amount, 12.5);
    EXPECT_EQ(stored->paidToUserId, "luis");
    EXPECT_EQ(stored->createdAt, DateTime::parse("2024-05-01T10:00:00.000")) << edit.dump();
  }

  apply(OperationType::delete_, "expense", "e1", std::nullopt);
  EXPECT_FALSE(expense("e1"));
}

}  // namespace
}  // namespace tarvex
