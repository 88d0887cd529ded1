// SPDX-License-Identifier: MIT
// The plain writes of expenses: a create and an update are one path. The
// person an expense was paid to is never written here: a new expense has
// none, a stored one keeps its own, and its creation time with it.
#include <optional>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/session/database_session.h"
#include "data/tables/expenses.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {

using namespace command_data;
using namespace entity_data;

void expense(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        ExpensesDao::removeExpense(session, entityId);
        session.noteWrites({"expenses"});
      },
      [&](const Json& data, const std::string& id) {
        ExpensesCompanion values = expenseValues(data, id, commandReadingAt(session.stamps().now()));
        // An expense's creation time is its date: an edit never moves it.
        if (ExpensesDao::selectExpense(session, id)) values.createdAt = ColumnValue<DateTime>::absent();
        ExpensesDao::checkExpenseAmount(values);
        upsertByIdOn(session, expensesTableInfo(), values, "expense");
      });
}

}  // namespace tarvex::entity_routines
