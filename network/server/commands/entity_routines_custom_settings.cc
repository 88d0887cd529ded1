// SPDX-License-Identifier: MIT
// The custom actions of expenses, fixed expenses, currencies and settings.
#include <memory>
#include <optional>
#include <string>

#include "data/daos/currencies_dao.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/daos/steps/settings.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/session/database_session.h"
#include "network/server/queries/entity_serializers.h"
#include "network/sync/command_data.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {

using namespace command_data;

CustomCommandResult expenseCustom(DatabaseSession& session, const CustomCommandInput& input) {
  if (input.action != "getTotalExpensesByDateRange") unknownCustomAction("expense", input.action);
  const DateTime start = requiredDate(input.data, "start");
  const DateTime end = requiredDate(input.data, "end");
  return {std::nullopt, Json{{"total", ExpensesDao::totalExpensesOn(session, start, end)}}};
}

namespace {

// The catalogue of the booking terminal's language, Spanish when it names none of ours.
std::unique_ptr<AppLocalizations> bookingDescriptions(const std::string& language) {
  try {
    return lookupAppLocalizations(Locale::fromName(language));
  } catch (const LocalizationsError&) {
    return lookupAppLocalizations(Locale("es"));
  }
}

// A terminal's booking run, decided here: every due instant of the active
// fixed expenses at this server's time, each booked once whoever asks
// (FixedExpensesDao::bookOn), in the command's one transaction. The answer
// names what this request inserted and every fixed expense it moved.
CustomCommandResult bookDueFixedExpenses(DatabaseSession& session, const Json& data, DateTime now) {
  const std::unique_ptr<AppLocalizations> descriptions = bookingDescriptions(textOr(data, "language", "es"));
  Json booked = Json::array();
  Json moved = Json::array();
  for (const FixedExpense& fixedExpense : FixedExpensesDao::getActiveFixedExpensesOn(session)) {
    const std::optional<ScheduleData> schedule = tryParseSchedule(fixedExpense.scheduleData);
    if (!schedule) continue;  // the owner's own generator logs it at every run
    const std::string description = descriptions->expenseRecurrentDescription(fixedExpense.description);
    bool changed = false;
    for (const FixedExpenseBooking& booking : FixedExpensesDao::dueBookings(fixedExpense, *schedule, now, description)) {
      const FixedExpenseBookingResult result = FixedExpensesDao::bookOn(session, booking);
      for (const Expense& expense : result.booked) booked.push_back(expense.toWire());
      changed = changed || result.fixedExpense.has_value();
    }
    if (changed) moved.push_back(fixedExpense.id);
  }
  return {std::nullopt, Json{{"booked", std::move(booked)}, {"fixedExpenses", std::move(moved)}}};
}

}  // namespace

CustomCommandResult fixedExpenseCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "bookDue") return bookDueFixedExpenses(session, data, input.now);
  if (action == "updateLastGeneratedDate") {
    std::string id = requiredText(data, "id");
    FixedExpensesDao::updateLastGeneratedDateOn(session, id, requiredDate(data, "date"));
    return {std::move(id), std::nullopt};
  }
  if (action == "updateActive") {
    std::string id = requiredText(data, "id");
    FixedExpensesDao::updateActiveOn(session, id, requiredFlag(data, "active"), input.now);
    return {std::move(id), std::nullopt};
  }
  unknownCustomAction("fixedExpense", action);
}

CustomCommandResult currencyCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const Json& data = input.data;
  if (input.action == "setBase") {
    // Every row it changed goes back to the terminals: the old bases and the new one.
    Json changed = Json::array();
    for (const Currency& currency : CurrenciesDao::setBaseOn(session, requiredText(data, "id")))
      changed.push_back(currency.id);
    return {requiredText(data, "id"), Json{{"changed", std::move(changed)}}};
  }
  if (input.action != "createIfNotExists") unknownCustomAction("currency", input.action);
  CurrenciesCompanion values = CurrenciesCompanion::insert(requiredText(data, "code"), requiredText(data, "name"));
  values.symbol = textOr(data, "symbol", "$");
  values.isBase = flagOr(data, "isBase", false);
  values.exchangeRate = numberOr(data, "exchangeRate", 1);
  // An empty id: the code was taken and nothing changed.
  return {CurrenciesDao::createCurrencyIfNotExistsOn(session, std::move(values)), std::nullopt};
}

CustomCommandResult appSettingCustom(DatabaseSession& session, const CustomCommandInput& input) {
  if (input.action != "setSetting") unknownCustomAction("appSetting", input.action);
  std::string key = requiredText(input.data, "key");
  refuseDeviceLocalSettingFromPeer(key, input.principal);
  writeSetting(session, key, requiredText(input.data, "value"));
  session.noteWrites({"app_settings"});
  return {std::move(key), std::nullopt};
}

}  // namespace tarvex::entity_routines
