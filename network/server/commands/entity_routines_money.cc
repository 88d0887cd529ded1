// SPDX-License-Identifier: MIT
// The plain writes of the money side: currencies, exchange rates, taxes,
// payment methods, expense categories, fixed expenses and payroll.
//
// Every member but the currency and the exchange rate reads its id from the
// data's "id" and does nothing without one; a create and an update are then
// one path (stored when the id is new, written over the stored row otherwise).
// Coded values (frequencies, payroll concepts, statuses, pay periods) read a
// text that names no member as their fallback member; they never fail.
#include <optional>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/daos/payment_methods_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/session/database_session.h"
#include "data/tables/currencies.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/expense_categories.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/taxes.h"
#include "data/tables/table_writes.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {

using namespace command_data;
using namespace entity_data;

void currency(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, currenciesTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  // Nothing here keeps a single base currency: isBase is written as sent.
  if (op.type == OperationType::create) {
    insertOn(session, currenciesTableInfo(), currencyValues(data, requiredText(data, "id"), commandReadingAt(session.stamps().now())));
  } else {
    updateByIdOn(session, currenciesTableInfo(), currencyValues(data, op.entityId, commandReadingAt(session.stamps().now())), "updateCurrency");
  }
}

void exchangeRate(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  const TableInfo& table = exchangeRatesTableInfo();
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, table, op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::string id = optionalText(data, "id").value_or(op.entityId);
  if (id.empty()) return;
  const ExchangeRatesCompanion values = exchangeRateValues(data, id, commandReadingAt(session.stamps().now()));
  const ColumnValues columns = values.toColumns();
  checkIntegrity(table, columns, /*inserting=*/true, [&] { return values.toString(); });
  insertRow(session, table, columns, InsertMode::updateOnConflict);
  session.noteWrites({"exchange_rates"});
}

void tax(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        // The products that name it lose it by the reference's own SET NULL.
        deleteByIdOn(session, taxesTableInfo(), entityId);
        session.noteWrites({"products"});
      },
      [&](const Json& data, const std::string& id) {
        upsertByIdOn(session, taxesTableInfo(), taxValues(data, id, commandReadingAt(session.stamps().now())), "tax");
      });
}

void paymentMethod(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(session, op, paymentMethodsTableInfo(), [&](const Json& data, const std::string& id) {
    PaymentMethodsDao::upsertPaymentMethodOn(session, paymentMethodValues(data, id, commandReadingAt(session.stamps().now())));
  });
}

void expenseCategory(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(session, op, expenseCategoriesTableInfo(), [&](const Json& data, const std::string& id) {
    ExpenseCategoriesCompanion values = expenseCategoryValues(data, id, commandReadingAt(session.stamps().now()));
    if (selectByIdOn<ExpenseCategory>(session, expenseCategoriesTableInfo(), id)) {
      values.createdAt = ColumnValue<DateTime>::absent();  // an edit keeps the stored creation time
    }
    upsertByIdOn(session, expenseCategoriesTableInfo(), values, "upsertCategory");
  });
}

void fixedExpense(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime now) {
  writeByDataId(session, op, fixedExpensesTableInfo(), [&](const Json& data, const std::string& id) {
    FixedExpensesCompanion values = fixedExpenseValues(data, id, commandReadingAt(session.stamps().now()));
    FixedExpensesDao::checkFixedExpenseAmount(values);
    if (selectByIdOn<FixedExpense>(session, fixedExpensesTableInfo(), id)) {
      // An edit keeps the stored creation time and last generated date: the
      // schedule starts there, and the generator may have booked since the
      // client's form was opened.
      values.createdAt = ColumnValue<DateTime>::absent();
      values.lastGeneratedDate = ColumnValue<std::optional<DateTime>>::absent();
    }
    FixedExpensesDao::upsertEditedOn(session, std::move(values), now);
  });
}

void payrollItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(session, op, payrollItemsTableInfo(), [&](const Json& data, const std::string& id) {
    const PayrollItemsCompanion values = payrollItemValues(data, id, session.stamps().now());
    PayrollDao::checkItem(values);
    upsertByIdOn(session, payrollItemsTableInfo(), values, "upsertItem");
  });
}

void payrollRun(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { PayrollDao::deleteRunOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        const PayrollRunsCompanion values = payrollRunValues(data, id, session.stamps().now());
        PayrollDao::checkRunOn(session, values);
        upsertByIdOn(session, payrollRunsTableInfo(), values, "upsertRun");
      });
}

void payrollConfig(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  // Keyed by user: the configuration removed or overwritten is the one of the
  // data's "userId"; the operation's entity id is not used.
  writeByDataId(
      op,
      [&](const std::string&) {
        const std::optional<std::string> userId = op.data ? optionalText(*op.data, "userId") : std::nullopt;
        PayrollDao::deleteConfigOn(session, userId.value_or(std::string()));
      },
      [&](const Json& data, const std::string& id) {
        PayrollDao::upsertConfigOn(session, payrollConfigValues(data, id, session.stamps().now()));
      });
}

}  // namespace tarvex::entity_routines
