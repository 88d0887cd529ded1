// SPDX-License-Identifier: MIT
// Live queries of customers, expenses, taxes, payroll, currencies and exchange rates.
#include "data/daos/currencies_dao.h"
#include "data/daos/customers_dao.h"
#include "data/daos/exchange_rates_dao.h"
#include "data/daos/expense_categories_dao.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/daos/taxes_dao.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"

namespace tarvex::query_catalogue {
namespace {

using query_rows::listOf;
using query_rows::lookupOf;

// ---- Customers ----------------------------------------------------------------

Json customersAll(DatabaseSession& session, const Json&) {
  // wireOf is passed as a function and applied to each row, so a column added to the table's wire
  // list reaches this answer without a change here.
  return listOf(CustomersDao::getAllCustomersOn(session), wireOf<Customer>);
}

Json customerById(DatabaseSession& session, const Json& params) {
  // lookupOf serves finds of a single row, where listOf takes a list. The id comes from the
  // request's parameters.
  return lookupOf(CustomersDao::getCustomerByIdOn(session, query_params::text(params, "id")), wireOf<Customer>);
}

// ---- Expenses and their categories --------------------------------------------

Json expensesAll(DatabaseSession& session, const Json&) {
  // Takes no parameters and sets no limit; the filtered read below is the one to narrow the list.
  return listOf(ExpensesDao::getAllExpensesOn(session), wireOf<Expense>);
}

Json expensesFiltered(DatabaseSession& session, const Json& params) {
  // Every field is optional here, so a request may combine any of them or send none. "category"
  // and "userId" are handed on as text, without a check that they exist.
  const ExpenseFilter filter{.startDate = query_params::date(params, "startDate"),
                             .endDate = query_params::date(params, "endDate"),
                             .category = query_params::optionalText(params, "category"),
                             .userId = query_params::optionalText(params, "userId"),
                             .searchQuery = query_params::optionalText(params, "searchQuery")};
  return listOf(ExpensesDao::filteredExpensesOn(session, filter), wireOf<Expense>);
}

// Both bounds or nothing: a range open on one side is no range here.
Json expensesByDateRange(DatabaseSession& session, const Json& params) {
  const std::optional<DateTime> start = query_params::date(params, "start");
  const std::optional<DateTime> end = query_params::date(params, "end");
  // The check has to come before the read, which dereferences both dates. The client gets an empty
  // array and no error. The parameters are called "start" and "end" here, unlike the "startDate"
  // and "endDate" of the other expense reads, so a request with the longer names ends here too.
  if (!start || !end) return Json::array();
  return listOf(ExpensesDao::getExpensesByDateRangeOn(session, *start, *end), wireOf<Expense>);
}

Json expensesByDay(DatabaseSession& session, const Json& params) {
  // The bounds go to the DAO as optionals, so unlike expensesByDateRange this read still runs when
  // one or both are missing.
  const auto days = ExpensesDao::expensesByDayOn(session, query_params::date(params, "startDate"),
                                                 query_params::date(params, "endDate"));
  return listOf(days, [](const ExpenseDayTotal& day) {
    // These are totals and not table rows, so there is no toWire to call and the members are
    // written by hand. The date passes through dateText to become text.
    return Json{{"date", query_rows::dateText(day.date)}, {"total", day.total}};
  });
}

Json expensesByCategory(DatabaseSession& session, const Json& params) {
  // Same optional bounds as the totals by day.
  const auto categories = ExpensesDao::expensesByCategoryOn(session, query_params::date(params, "startDate"),
                                                            query_params::date(params, "endDate"));
  return listOf(categories, [](const ExpenseCategoryTotal& category) {
    // "count" goes along with the total, so a client can show how many expenses make up the sum
    // without fetching them.
    return Json{{"category", category.category}, {"total", category.total}, {"count", category.count}};
  });
}

Json expenseCategoriesAll(DatabaseSession& session, const Json&) {
  // The lambda does the same as wireOf would.
  return listOf(ExpenseCategoriesDao::getAllCategoriesOn(session),
                [](const ExpenseCategory& category) { return category.toWire(); });
}

// ---- Fixed expenses -------------------------------------------------------------

Json fixedExpensesAll(DatabaseSession& session, const Json&) {
  // Sends active and inactive entries alike, since no filter is given; fixedExpensesFiltered can
  // separate them.
  return listOf(FixedExpensesDao::getAllFixedExpensesOn(session), wireOf<FixedExpense>);
}

Json fixedExpensesFiltered(DatabaseSession& session, const Json& params) {
  // "active" has three states: with the flag missing the filter stays open, while false asks for
  // the inactive ones.
  const FixedExpenseFilter filter{.active = query_params::flag(params, "active"),
                                  .category = query_params::optionalText(params, "category"),
                                  .searchQuery = query_params::optionalText(params, "searchQuery")};
  return listOf(FixedExpensesDao::filteredFixedExpensesOn(session, filter), wireOf<FixedExpense>);
}

// ---- Taxes --------------------------------------------------------------------

Json taxesAll(DatabaseSession& session, const Json&) { return listOf(TaxesDao::getAllTaxesOn(session), wireOf<Tax>); }

// In force at the moment of this read: a re-run after a change looks again.
Json taxesInForce(DatabaseSession& session, const Json&, DateTime now) {
  // The time is the one executeQueryDirect was given, not a clock read here, so one evaluation
  // judges every tax at the same moment. Its catalogue row re-runs on changes of taxes; the mere
  // passing of a start or end time is not such a change.
  return listOf(TaxesDao::getActiveTaxesOn(session, now), wireOf<Tax>);
}

Json taxById(DatabaseSession& session, const Json& params) {
  // Listed under a "getById:" name, a family the generic queries handle first. This read is
  // reached only when tryGenericQuery gives no answer for it.
  return lookupOf(TaxesDao::getTaxByIdOn(session, query_params::text(params, "id")), wireOf<Tax>);
}

// ---- Payroll ------------------------------------------------------------------

Json payrollConfigsAll(DatabaseSession& session, const Json&) {
  // The three payroll reads ignore their parameters, so kWithoutPayrollParam changes nothing here;
  // it serves the audit log's reads. Whether a session may see pay has to be settled before the
  // query is evaluated.
  return listOf(PayrollDao::allConfigsOn(session), wireOf<EmployeePayrollConfigData>);
}

Json payrollRunsAll(DatabaseSession& session, const Json&) {
  // Runs and their items are two separate queries, each re-run by its own entity type, so a client
  // showing both watches both.
  return listOf(PayrollDao::runsOn(session), wireOf<PayrollRun>);
}

Json payrollItemsAll(DatabaseSession& session, const Json&) {
  return listOf(PayrollDao::allItemsOn(session), wireOf<PayrollItem>);
}

// ---- Currencies and exchange rates --------------------------------------------

Json currenciesAll(DatabaseSession& session, const Json&) {
  return listOf(CurrenciesDao::getAllCurrenciesOn(session), wireOf<Currency>);
}

Json exchangeRatesAll(DatabaseSession& session, const Json&) {
  // Sends the rates of all currencies together; the two reads below narrow them to one.
  return listOf(ExchangeRatesDao::getAllExchangeRatesOn(session), wireOf<ExchangeRate>);
}

Json exchangeRatesOfCurrency(DatabaseSession& session, const Json& params) {
  // Gives every rate the DAO returns for the currency, where latestExchangeRate gives a single
  // one.
  return listOf(ExchangeRatesDao::ratesOfCurrencyOn(session, query_params::text(params, "currencyId")),
                wireOf<ExchangeRate>);
}

Json latestExchangeRate(DatabaseSession& session, const Json& params) {
  // A find and not a list, hence lookupOf: the choice of the latest rate is made in the DAO, not
  // by sorting here.
  return lookupOf(ExchangeRatesDao::getLatestRateForCurrencyOn(session, query_params::text(params, "currencyId")),
                  wireOf<ExchangeRate>);
}

}  // namespace

// The rows are plain data, and the order of their fields matters: names, read, re-run types and,
// last, a timed read. The taxes in force show the timed form, with nullptr in the read's place,
// because a read that is set would be used first and the time never passed. Totals by category
// also re-run on expenseCategory, and all exchange rate queries on currency, so a change there
// refreshes them as well.
const std::vector<CatalogueQuery>& moneyQueries() {
  using enum EntityType;
  // "filterByName:customer" is a generic query (query_generic.cc).
  static const std::vector<CatalogueQuery> queries = {
      {{"customers.all", "watchAll:customer"}, customersAll, {customer}},
      {{"getCustomerById:customer"}, customerById, {customer}},

      {{"expenses.all", "watchAll:expense"}, expensesAll, {expense}},
      {{"watchAllExpenses:expense"}, expensesFiltered, {expense}},
      {{"getByDateRange:expense"}, expensesByDateRange, {expense}},
      {{"watchExpensesByDay:expense"}, expensesByDay, {expense}},
      {{"watchExpensesByCategory:expense"}, expensesByCategory, {expense, expenseCategory}},
      {{"expenseCategories.all", "watchAll:expenseCategory"}, expenseCategoriesAll, {expenseCategory}},

      {{"fixedExpenses.all", "watchAll:fixedExpense"}, fixedExpensesAll, {fixedExpense}},
      {{"watchAllFixedExpenses:fixedExpense"}, fixedExpensesFiltered, {fixedExpense}},

      {{"taxes.all", "watchAll:tax"}, taxesAll, {tax}},
      {{"getActiveTaxes:tax", "watchActiveTaxes:tax"}, nullptr, {tax}, taxesInForce},
      {{"getById:tax"}, taxById, {tax}},

      {{"watchAll:payrollConfig"}, payrollConfigsAll, {payrollConfig}},
      {{"watchAll:payrollRun"}, payrollRunsAll, {payrollRun}},
      {{"watchAll:payrollItem"}, payrollItemsAll, {payrollItem}},

      {{"currencies.all", "watchAll:currency"}, currenciesAll, {currency}},
      {{"exchangeRates.all", "watchAll:exchangeRate"}, exchangeRatesAll, {exchangeRate, currency}},
      {{"getByCurrency:exchangeRate"}, exchangeRatesOfCurrency, {exchangeRate, currency}},
      {{"getLatestForCurrency:exchangeRate"}, latestExchangeRate, {exchangeRate, currency}},
  };
  // Returned by reference to the one static list; a copy would leave the index pointing elsewhere
  // than the list callers walk.
  return queries;
}

}  // namespace tarvex::query_catalogue
