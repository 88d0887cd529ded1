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
#include "data/models/fixed_expense_schedule.h"
#include "network/server/command_data.h"
#include "network/server/entity_routines.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

// The payment method's colour when none is sent: an opaque grey (0xFF9E9E9E).
constexpr std::int64_t kDefaultPaymentColor = 4288585374;
// The payment method's icon code when none is sent.
constexpr std::int64_t kDefaultPaymentIcon = 58825;

// The id is a parameter because a create takes it from the data and an update from the operation.
// The other columns are all set on both paths, so an update is no patch: one sent without "symbol"
// writes "$", and one without "exchangeRate" writes 1.
CurrenciesCompanion currencyValues(const Json& data, std::string id) {
  return CurrenciesCompanion{.id = std::move(id),
                             .code = requiredText(data, "code"),
                             .name = requiredText(data, "name"),
                             .exchangeRate = numberOr(data, "exchangeRate", 1),
                             .symbol = textOr(data, "symbol", "$"),
                             .isBase = flagOr(data, "isBase", false)};
}

}  // namespace

// Unlike the upserting routines below, a create is a plain insert and an update addresses a row by
// its id, so the two are not interchangeable. An operation that is neither a delete nor a create
// takes the update path.
void currency(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, currenciesTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  // Nothing here keeps a single base currency: isBase is written as sent.
  if (op.type == OperationType::create) {
    insertOn(session, currenciesTableInfo(), currencyValues(data, requiredText(data, "id")));
  } else {
    // The row is chosen by the operation's entity id; an "id" within the data is not read here, so
    // an update cannot rename a currency.
    updateByIdOn(session, currenciesTableInfo(), currencyValues(data, op.entityId), "updateCurrency");
  }
}

// Create and update share one insert that turns into an update when the id is already stored. The
// steps of that write are spelled out here: columns, integrity check, insert, then the note to the
// session.
void exchangeRate(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  const TableInfo& table = exchangeRatesTableInfo();
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, table, op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  // The only routine here that falls back to the operation's entity id when the data has none. An
  // id that is still empty ends the routine without a write.
  const std::string id = optionalText(data, "id").value_or(op.entityId);
  if (id.empty()) return;
  const ExchangeRatesCompanion values{.id = id,
                                      .currencyId = requiredText(data, "currencyId"),
                                      .rate = numberOr(data, "rate", 1),
                                      .createdAt = lenientDate(data, "createdAt")};
  const ColumnValues columns = values.toColumns();
  // Checked as an insert even when the rate may be stored already, because the statement below can
  // end up inserting; the check has to come before it.
  checkIntegrity(table, columns, /*inserting=*/true, [&] { return values.toString(); });
  insertRow(session, table, columns, InsertMode::updateOnConflict);
  // insertRow is called directly, so this routine reports the written table to the session itself.
  session.noteWrites({"exchange_rates"});
}

// Stores the tax as a whole: what the data leaves out is reset, not kept. Sending only an id and a
// rate of 16 over a stored tax leaves it with an empty name, active, and without dates, note, icon
// or colour.
void tax(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    // The products that name it lose it by the reference's own SET NULL.
    deleteByIdOn(session, taxesTableInfo(), op.entityId);
    // The reference changes product rows without any statement here naming their table, so the
    // note is what tells the session about them. It is made whether or not a product named the
    // tax.
    session.noteWrites({"products"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  // The operation's entity id is no substitute here: data without an "id" ends the routine
  // quietly, with no error for the caller.
  if (!id) return;
  // updatedAt is the time of this write; one sent in the data is not read.
  const TaxesCompanion values{.id = *id,
                              .name = textOr(data, "name", ""),
                              .rate = numberOr(data, "rate", 0),
                              .isActive = flagOr(data, "isActive", true),
                              .startDate = optionalStrictDate(data, "startDate"),
                              .endDate = optionalStrictDate(data, "endDate"),
                              .note = optionalText(data, "note"),
                              .iconCode = optionalInteger(data, "iconCode"),
                              .colorValue = optionalInteger(data, "colorValue"),
                              .updatedAt = std::optional<DateTime>(DateTime::now())};
  upsertByIdOn(session, taxesTableInfo(), values, "tax");
}

// Writes through PaymentMethodsDao, not the generic upsert the taxes use. updatedAt is taken from
// the data, so a sender that omits it leaves the method without one.
void paymentMethod(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, paymentMethodsTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  // Data with just an id and a creation date gives a method with an empty label, the default icon
  // and colour, active, not built in, needing no evidence and with sort order 0. The same data
  // sent for a stored method sets it back to these values.
  const PaymentMethodsCompanion values{.id = *id,
                                       .label = textOr(data, "label", ""),
                                       .iconCode = integerOr(data, "iconCode", kDefaultPaymentIcon),
                                       .colorValue = integerOr(data, "colorValue", kDefaultPaymentColor),
                                       .requiresEvidence = flagOr(data, "requiresEvidence", false),
                                       .isBuiltIn = flagOr(data, "isBuiltIn", false),
                                       .active = flagOr(data, "active", true),
                                       .sortOrder = integerOr(data, "sortOrder", 0),
                                       .createdAt = strictDate(data, "createdAt"),
                                       .updatedAt = optionalStrictDate(data, "updatedAt")};
  PaymentMethodsDao::upsertPaymentMethodOn(session, values);
}

// The name is required on updates too, since both kinds of write take this path. An icon or colour
// not sent is stored as none; there is no default as for payment methods.
void expenseCategory(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, expenseCategoriesTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  const ExpenseCategoriesCompanion values{.id = *id,
                                          .name = requiredText(data, "name"),
                                          .iconCode = optionalInteger(data, "iconCode"),
                                          .colorValue = optionalInteger(data, "colorValue"),
                                          .createdAt = strictDate(data, "createdAt")};
  upsertByIdOn(session, expenseCategoriesTableInfo(), values, "upsertCategory");
}

// The frequency is settled before the row is built, because the default schedule is derived from
// it.
void fixedExpense(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, fixedExpensesTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  // A missing frequency reads as "monthly". A text that names no member becomes the fallback
  // member, and from here on only that member counts, not the text that was sent.
  const FixedExpenseFrequency frequency = fixedExpenseFrequencyFromDbValue(textOr(data, "frequency", "monthly"));
  // A schedule text is kept exactly as received; without one the frequency's default.
  const std::optional<std::string> sentSchedule = optionalText(data, "scheduleData");
  // With neither a frequency nor a schedule sent, this is the default text for "monthly". A sent
  // schedule is not compared with the frequency, so the sender has to keep the two in step.
  std::string schedule = sentSchedule ? *sentSchedule : defaultScheduleText(frequency);
  // lastGeneratedDate and endDate follow the data as well: an update that omits them clears the
  // stored ones. A client changing only the amount must therefore send the whole expense back.
  const FixedExpensesCompanion values{.id = *id,
                                      .category = textOr(data, "category", "Otro"),
                                      .description = requiredText(data, "description"),
                                      .amount = numberOr(data, "amount", 0),
                                      .userId = requiredText(data, "userId"),
                                      .frequency = frequency,
                                      .frequencyInterval = wholeNumberOr(data, "frequencyInterval", 1),
                                      .scheduleData = std::move(schedule),
                                      .lastGeneratedDate = optionalStrictDate(data, "lastGeneratedDate"),
                                      .endDate = optionalStrictDate(data, "endDate"),
                                      .active = flagOr(data, "active", true),
                                      .createdAt = strictDate(data, "createdAt")};
  upsertByIdOn(session, fixedExpensesTableInfo(), values, "upsertFixedExpense");
}

// Writes the item alone; the run it names through "runId" is neither read nor changed here.
void payrollItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, payrollItemsTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  // The member is concept_ because `concept` is a keyword in C++20, which the designated
  // initializers here already call for; the data's key stays "concept".
  const PayrollItemsCompanion values{.id = *id,
                                     .runId = requiredText(data, "runId"),
                                     .concept_ = payrollConceptFromDbValue(textOr(data, "concept", "manual")),
                                     .amount = numberOr(data, "amount", 0),
                                     .description = optionalText(data, "description"),
                                     .suggested = flagOr(data, "suggested", false),
                                     .createdAt = lenientDate(data, "createdAt")};
  upsertByIdOn(session, payrollItemsTableInfo(), values, "upsertItem");
}

// A create and an update both store the run as sent. Status, paidAt and generatedExpenseId are
// written independently: nothing here ties a paid status to a payment date or to an expense.
void payrollRun(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    // Removal goes through PayrollDao, not deleteByIdOn as for the items, so changes to what
    // deleting a run involves belong there.
    PayrollDao::deleteRunOn(session, op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  // updated_at is left out: a new run has none, a stored one keeps its own.
  const PayrollRunsCompanion values{.id = *id,
                                    .userId = requiredText(data, "userId"),
                                    .periodStart = lenientDate(data, "periodStart"),
                                    .periodEnd = lenientDate(data, "periodEnd"),
                                    .status = payrollStatusFromDbValue(textOr(data, "status", "draft")),
                                    .notes = optionalText(data, "notes"),
                                    .generatedExpenseId = optionalText(data, "generatedExpenseId"),
                                    .paidAt = optionalLenientDate(data, "paidAt"),
                                    .createdAt = lenientDate(data, "createdAt")};
  upsertByIdOn(session, payrollRunsTableInfo(), values, "upsertRun");
}

void payrollConfig(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  // Keyed by user: the configuration removed or overwritten is the one of the
  // data's "userId"; the operation's entity id is not used.
  if (op.type == OperationType::delete_) {
    // A delete must carry data too, since the user is named only there; the operation's entity id
    // does not stand in for it.
    const std::optional<std::string> userId = op.data ? optionalText(*op.data, "userId") : std::nullopt;
    PayrollDao::deleteConfigOn(session, userId.value_or(std::string()));
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  // The data's own "id" is still needed for a write, although the row is matched by user: with a
  // "userId" alone nothing is stored.
  if (!id) return;
  // Fixed amount, commission, hourly rate and custom days are each optional, and none is checked
  // against the pay period. One that is not sent is passed on as none. Not const, unlike the
  // values in the other routines, because it is moved into the call below.
  EmployeePayrollConfigCompanion values{.id = *id,
                                        .userId = requiredText(data, "userId"),
                                        .payPeriod = payPeriodFromDbValue(textOr(data, "payPeriod", "monthly")),
                                        .customDays = optionalWholeNumber(data, "customDays"),
                                        .fixedAmount = optionalNumber(data, "fixedAmount"),
                                        .commissionPercent = optionalNumber(data, "commissionPercent"),
                                        .hourlyRate = optionalNumber(data, "hourlyRate"),
                                        .active = flagOr(data, "active", true),
                                        .createdAt = lenientDate(data, "createdAt"),
                                        .updatedAt = optionalLenientDate(data, "updatedAt")};
  PayrollDao::upsertConfigOn(session, std::move(values));
}

}  // namespace tarvex::entity_routines
