// SPDX-License-Identifier: MIT
// The live queries of customers, expenses, taxes, payroll, currencies and
// exchange rates: their rows, orders and filters over a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/types/date_time.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

// A local date-time as stored (whole seconds) and as a query parameter.
std::int64_t at(const std::string& localTime) { return DateTime::parse(localTime).secondsSinceEpoch(); }
// Goes through the same parse as at(), so a row seeded with a local time and a filter bound
// written with that time mean the same second. The inclusive-bound cases below rest on this.
std::string iso(const std::string& localTime) { return DateTime::parse(localTime).toIso8601(); }

// GoogleTest builds a fresh fixture object for each TEST_F, and the tests reuse ids such as 'e1'
// and 'r1'. They therefore count on each object starting from a database without the rows of the
// test before.
class QueryCatalogueMoneyTest : public testing::ServerDatabaseTest {
 protected:
  // The base class is already constructed at this point, so exec can be used here. The expenses,
  // fixed expenses and payroll rows seeded later name 'u1' and 'u2' as their user, so these two
  // rows have to go in first.
  QueryCatalogueMoneyTest() {
    exec("INSERT INTO users (id, name, password) VALUES ('u1', 'ana', 'x'), ('u2', 'luis', 'x')");
  }

  // Runs one catalogue query in a worker session and hands its rows back as Json. Leaving out
  // params sends an empty object, which is how the tests ask for "no parameter given".
  Json query(const std::string& type, Json params = Json::object()) {
    // The lambda takes copies of the name, the parameters and the clock value, so what runs on the
    // worker does not refer to this call's own arguments.
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  // Drops the rows and keeps the text that failureOf returns for the call. The last database test
  // searches this text for the parameter that was refused.
  std::string failure(const std::string& type, Json params) {
    return testing::failureOf([&] { query(type, params); });
  }
  // The value of one key of each row, in the answer's order.
  static Json column(const Json& rows, const char* key = "id") {
    // Starts as an empty array because a default Json is null. Without it, an answer with no rows
    // would come out as null and differ from the Json::array() that the tests expect.
    Json out = Json::array();
    // The row is const, and operator[] on a const Json object needs the key to exist. Pass a key
    // that is present in each row of the answer.
    for (const Json& row : rows) out.push_back(row[key]);
    return out;
  }
  void seedExpense(const char* id, const char* category, const char* description, const char* userId,
                   double amount, const std::string& localTime) {
    // The bound values follow the column list, not the parameter list of seedExpense: amount goes
    // before userId here. Swapping the two would put a number in user_id.
    exec("INSERT INTO expenses (id, category, description, amount, user_id, created_at) VALUES (?, ?, ?, ?, ?, ?)",
         {id, category, description, amount, userId, at(localTime)});
  }
};

TEST_F(QueryCatalogueMoneyTest, CustomersListNewestFirstAndLookUpById) {
  // Creation times 10, 30 and 20 match neither the id order nor the insert order reversed, so only
  // sorting by time gives c2, c3, c1. "Ciro" is the one name without an "a", which is why the name
  // filter "A" further down leaves c2 and c1.
  exec("INSERT INTO customers (id, name, created_at) VALUES ('c1', 'Ana', 10), ('c2', 'Bea', 30), ('c3', 'Ciro', 20)");
  // The braces build an array of texts. The parentheses around it keep the preprocessor from
  // reading its commas as further macro arguments.
  EXPECT_EQ(column(query("customers.all")), (Json{"c2", "c3", "c1"}));
  // Compares whole answers, so the two names must agree in rows, keys and order, not just in ids.
  EXPECT_EQ(query("watchAll:customer"), query("customers.all"));

  const Json found = query("getCustomerById:customer", Json{{"id", "c3"}});
  // A lookup by id still answers with a list. The ASSERT ends the test here if that list is empty,
  // before found[0] would index past its end.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["name"], "Ciro");
  // An unknown id and, on the next line, a missing one both give an empty list rather than a
  // failure.
  EXPECT_EQ(query("getCustomerById:customer", Json{{"id", "nobody"}}), Json::array());
  EXPECT_EQ(query("getCustomerById:customer"), Json::array());
  // The name filter is the generic one, with the same order.
  EXPECT_EQ(column(query("filterByName:customer", Json{{"query", "A"}})), (Json{"c2", "c1"}));
}

TEST_F(QueryCatalogueMoneyTest, ExpenseListsAndTheirFilters) {
  // The four expenses are a day apart, each at 09:00, so newest first reads e4, e3, e2, e1. The
  // expected lists below are that sequence with rows taken out, so a filter must not disturb the
  // order.
  seedExpense("e1", "Luz", "Recibo de marzo", "u1", 50, "2020-03-01T09:00:00");
  seedExpense("e2", "Agua", "Recibo 50% pagado", "u2", 20, "2020-03-02T09:00:00");
  seedExpense("e3", "Luz", "Bombillas", "u2", 5, "2020-03-03T09:00:00");
  seedExpense("e4", "Renta", "Local", "u1", 300, "2020-03-04T09:00:00");

  EXPECT_EQ(column(query("expenses.all")), (Json{"e4", "e3", "e2", "e1"}));
  EXPECT_EQ(query("watchAll:expense"), query("expenses.all"));
  EXPECT_EQ(query("expenses.all")[0]["amount"], 300.0);

  // In these tables a brace list of pairs that start with a text becomes an object, as in the
  // params, while a list of plain texts becomes an array, as in the ids. Absent, null and empty
  // values get their own rows because they do not mean the same for each parameter.
  const struct {
    Json params;
    Json ids;
  } cases[] = {
      {Json::object(), {"e4", "e3", "e2", "e1"}},
      {{{"startDate", iso("2020-03-02T09:00:00")}, {"endDate", iso("2020-03-03T09:00:00")}}, {"e3", "e2"}},  // inclusive
      {{{"startDate", nullptr}, {"endDate", iso("2020-03-01T23:00:00")}}, {"e1"}},
      {{{"category", "Luz"}}, {"e3", "e1"}},
      {{{"category", ""}}, {"e4", "e3", "e2", "e1"}},  // the empty category is no filter
      {{{"userId", "u2"}}, {"e3", "e2"}},
      {{{"userId", ""}}, Json::array()},  // the empty user is a filter that matches nobody
      {{{"searchQuery", "recibo"}}, {"e2", "e1"}},  // the description, ASCII case ignored
      {{{"searchQuery", "luz"}}, {"e3", "e1"}},  // the category is searched too
      {{{"searchQuery", "50%"}}, {"e2"}},        // "%" is itself
      {{{"searchQuery", ""}}, {"e4", "e3", "e2", "e1"}},
      {{{"category", "Luz"}, {"userId", "u1"}, {"searchQuery", "marzo"}}, {"e1"}},
  };
  for (const auto& c : cases) {
    // The dumped parameters are printed only when the comparison fails, and they tell which row of
    // the table it was.
    EXPECT_EQ(column(query("watchAllExpenses:expense", c.params)), c.ids) << c.params.dump();
  }

  // This query reads "start" and "end", not "startDate" and "endDate". The bounds equal the stored
  // times of e2 and e4, and both rows are expected, so both ends are inclusive.
  const Json range{{"start", iso("2020-03-02T09:00:00")}, {"end", iso("2020-03-04T09:00:00")}};
  EXPECT_EQ(column(query("getByDateRange:expense", range)), (Json{"e4", "e3", "e2"}));
  // Both bounds are required here. With none, with one, with a null end or with the other query's
  // key names, the answer is empty, whereas watchAllExpenses treats a null start as an open range.
  for (const Json& params : {Json::object(), Json{{"start", iso("2020-01-01T00:00:00")}},
                             Json{{"start", iso("2020-01-01T00:00:00")}, {"end", nullptr}},
                             Json{{"startDate", iso("2020-01-01T00:00:00")}, {"endDate", iso("2021-01-01T00:00:00")}}}) {
    EXPECT_EQ(query("getByDateRange:expense", params), Json::array()) << params.dump();
  }
}

TEST_F(QueryCatalogueMoneyTest, ExpenseReportsPerDayAndPerCategory) {
  // e1 and e2 fall on the same local day, at 09:00 and 22:30, so the daily report has to add them:
  // 50 + 20 = 70. e4 lies in April, to be cut off by the March range.
  seedExpense("e1", "Luz", "a", "u1", 50, "2020-03-01T09:00:00");
  seedExpense("e2", "Agua", "b", "u1", 20, "2020-03-01T22:30:00");
  seedExpense("e3", "Luz", "c", "u1", 5.5, "2020-03-03T08:00:00");
  seedExpense("e4", "Renta", "d", "u1", 300, "2020-04-01T09:00:00");

  // Times are stored in whole seconds and the end is inclusive, so 23:59:59 takes in the whole
  // last day.
  const Json march{{"startDate", iso("2020-03-01T00:00:00")}, {"endDate", iso("2020-03-31T23:59:59")}};
  // Each row is dated at local midnight of its day, oldest day first. March 2nd has no expenses
  // and gets no row, rather than one with a total of zero.
  EXPECT_EQ(query("watchExpensesByDay:expense", march),
            (Json{Json{{"date", iso("2020-03-01T00:00:00")}, {"total", 70.0}},
                  Json{{"date", iso("2020-03-03T00:00:00")}, {"total", 5.5}}}));
  // Rows come by largest total, not by name: Luz has 50 + 5.5 = 55.5 over two expenses and
  // precedes Agua with 20.
  EXPECT_EQ(query("watchExpensesByCategory:expense", march),
            (Json{Json{{"category", "Luz"}, {"total", 55.5}, {"count", 2}},
                  Json{{"category", "Agua"}, {"total", 20.0}, {"count", 1}}}));
  // Without bounds the April expense counts too, so Renta leads with 300, ahead of 55.5 and 20.
  EXPECT_EQ(column(query("watchExpensesByCategory:expense"), "category"), (Json{"Renta", "Luz", "Agua"}));
  EXPECT_EQ(query("watchExpensesByDay:expense", Json{{"startDate", iso("2021-01-01T00:00:00")}}), Json::array());

  // The database comes with its default categories; ours go in among them by name.
  exec("INSERT INTO expense_categories (id, name) VALUES ('k1', 'Zumo'), ('k2', 'Aaa'), ('k3', 'Luz')");
  // The default names are not spelled out here, so the test checks that the list is sorted and
  // where our own names land in it. std::string compares bytewise, and is_sorted expects that same
  // order from the query.
  std::vector<std::string> names;
  // column returns a new array holding copies of the values, and the loop keeps that array alive
  // while it runs. Each push_back converts Json to std::string, which throws if a name is not a
  // text.
  for (const Json& name : column(query("expenseCategories.all"), "name")) names.push_back(name);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "Aaa");
  EXPECT_EQ(names.back(), "Zumo");
  EXPECT_NE(std::find(names.begin(), names.end(), "Luz"), names.end());
  EXPECT_EQ(query("watchAll:expenseCategory"), query("expenseCategories.all"));
}

TEST_F(QueryCatalogueMoneyTest, FixedExpensesByActiveStateCategoryAndSearch) {
  // f2 and f3 share the category and the word "Contrato" and differ in the active flag, so each
  // filter can be seen working alone and together with the others.
  exec("INSERT INTO fixed_expenses (id, category, description, amount, user_id, frequency, schedule_data, active, "
       "created_at) VALUES "
       "('f1', 'Renta', 'Local centro', 300, 'u1', 'monthly', '{}', 1, 10), "
       "('f2', 'Luz', 'Contrato viejo', 40, 'u1', 'monthly', '{}', 0, 20), "
       "('f3', 'Luz', 'Contrato nuevo', 45, 'u1', 'weekly', '{}', 1, 30)");
  EXPECT_EQ(column(query("fixedExpenses.all")), (Json{"f3", "f2", "f1"}));
  EXPECT_EQ(query("watchAll:fixedExpense"), query("fixedExpenses.all"));
  EXPECT_EQ(query("fixedExpenses.all")[0]["frequency"], "weekly");

  // The active filter has three states: absent or null keeps both kinds, true gives f3 and f1, and
  // false gives f2. False must therefore not be handled like a missing value. In the last row
  // active leaves f3 and f1, and the category then leaves f3.
  const struct {
    Json params;
    Json ids;
  } cases[] = {
      {Json::object(), {"f3", "f2", "f1"}},
      {{{"active", nullptr}}, {"f3", "f2", "f1"}},
      {{{"active", true}}, {"f3", "f1"}},
      {{{"active", false}}, {"f2"}},
      {{{"category", "Luz"}}, {"f3", "f2"}},
      {{{"category", ""}}, {"f3", "f2", "f1"}},
      {{{"searchQuery", "contrato"}}, {"f3", "f2"}},
      {{{"active", true}, {"category", "Luz"}, {"searchQuery", "nuevo"}}, {"f3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(column(query("watchAllFixedExpenses:fixedExpense", c.params)), c.ids) << c.params.dump();
  }
}

TEST_F(QueryCatalogueMoneyTest, TaxesByNameInForceAndById) {
  // Validity dates far from the present, so that "now" is inside or outside every range for years.
  const std::int64_t past = at("1990-01-01T00:00:00");
  const std::int64_t future = at("2200-01-01T00:00:00");
  // The six placeholders are filled in reading order: t2 runs from past to past + 1, t3 starts at
  // future, t5 runs from past to future, and t6 ends at past. A NULL date leaves that side open.
  exec("INSERT INTO taxes (id, name, rate, is_active, start_date, end_date) VALUES "
       "('t1', 'IVA', 0.16, 1, NULL, NULL), ('t2', 'Antiguo', 0.1, 1, ?, ?), ('t3', 'Futuro', 0.2, 1, ?, NULL), "
       "('t4', 'Apagado', 0.05, 0, NULL, NULL), ('t5', 'En vigor', 0.08, 1, ?, ?), ('t6', 'Cerrado', 0.01, 1, NULL, ?)",
       {past, past + 1, future, past, future, past});

  // The full list is sorted by name and keeps taxes that are switched off, ended or not yet begun.
  EXPECT_EQ(column(query("taxes.all"), "name"), (Json{"Antiguo", "Apagado", "Cerrado", "En vigor", "Futuro", "IVA"}));
  EXPECT_EQ(query("watchAll:tax"), query("taxes.all"));
  // t1 has no dates and t5 spans the present. t2 and t6 have ended, t3 has not begun, and t4 is
  // inside its open range but has is_active 0.
  EXPECT_EQ(column(query("getActiveTaxes:tax"), "name"), (Json{"En vigor", "IVA"}));
  EXPECT_EQ(query("watchActiveTaxes:tax"), query("getActiveTaxes:tax"));

  // The generic queries do not know taxes: this lookup is the catalogue's.
  const Json tax = query("getById:tax", Json{{"id", "t3"}});
  ASSERT_EQ(tax.size(), 1u);
  EXPECT_EQ(tax[0]["name"], "Futuro");
  EXPECT_EQ(tax[0]["rate"], 0.2);
  EXPECT_EQ(query("getById:tax", Json{{"id", "t9"}}), Json::array());
  EXPECT_EQ(query("getById:tax"), Json::array());
}

TEST_F(QueryCatalogueMoneyTest, PayrollSettingsRunsAndItems) {
  exec("INSERT INTO employee_payroll_config (id, user_id, pay_period, fixed_amount) VALUES "
       "('pc1', 'u1', 'weekly', 100), ('pc2', 'u2', 'monthly', 900)");
  // The periods start at 100, 300 and 200, so the latest first gives r2, r3, r1, which is neither
  // id nor insert order.
  exec("INSERT INTO payroll_runs (id, user_id, period_start, period_end, status) VALUES "
       "('r1', 'u1', 100, 200, 'draft'), ('r2', 'u1', 300, 400, 'paid'), ('r3', 'u2', 200, 300, 'confirmed')");
  // Items are listed the other way round from runs, oldest first: created at 10, 20 and 30 they
  // come as i2, i3, i1, mixing the items of both runs.
  exec("INSERT INTO payroll_items (id, run_id, concept, amount, created_at) VALUES "
       "('i1', 'r2', 'bonus', 10, 30), ('i2', 'r1', 'fixedSalary', 100, 10), ('i3', 'r2', 'deduction', -5, 20)");

  const Json configs = query("watchAll:payrollConfig");
  ASSERT_EQ(configs.size(), 2u);
  // The ids are sorted before comparing, so this test sets no order for the payroll settings.
  std::vector<std::string> configIds{configs[0]["id"], configs[1]["id"]};
  std::sort(configIds.begin(), configIds.end());
  EXPECT_EQ(configIds, (std::vector<std::string>{"pc1", "pc2"}));

  const Json runs = query("watchAll:payrollRun");
  EXPECT_EQ(column(runs), (Json{"r2", "r3", "r1"}));
  EXPECT_EQ(runs[0]["status"], "paid");
  EXPECT_EQ(column(query("watchAll:payrollItem")), (Json{"i2", "i3", "i1"}));
}

TEST_F(QueryCatalogueMoneyTest, CurrenciesAndTheirRatesNewestFirst) {
  exec("INSERT INTO currencies (id, code, name) VALUES ('usd', 'USD', 'Dólar'), ('eur', 'EUR', 'Euro')");
  // r2 and r3 share a second: the later insert is the newer rate.
  exec("INSERT INTO exchange_rates (id, currency_id, rate, created_at) VALUES "
       "('r1', 'usd', 17.0, 100), ('r2', 'usd', 17.5, 200), ('r3', 'usd', 18.0, 200), ('r4', 'eur', 19.0, 150)");

  // USD precedes EUR, so the list is not sorted by code.
  EXPECT_EQ(column(query("currencies.all"), "code"), (Json{"USD", "EUR"}));
  EXPECT_EQ(query("watchAll:currency"), query("currencies.all"));
  // By time the rates are 200, 200, 150, 100. The tie at 200 goes to r3, so r2 comes second, and
  // the rates of both currencies are mixed in one list.
  EXPECT_EQ(column(query("exchangeRates.all")), (Json{"r3", "r2", "r4", "r1"}));
  EXPECT_EQ(query("watchAll:exchangeRate"), query("exchangeRates.all"));
  EXPECT_EQ(column(query("getByCurrency:exchangeRate", Json{{"currencyId", "usd"}})), (Json{"r3", "r2", "r1"}));
  EXPECT_EQ(query("getByCurrency:exchangeRate"), Json::array());

  // Must settle the tie at second 200 as the lists do: taking r2 instead of r3 would answer 17.5
  // rather than 18.0.
  const Json latest = query("getLatestForCurrency:exchangeRate", Json{{"currencyId", "usd"}});
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0]["id"], "r3");
  EXPECT_EQ(latest[0]["rate"], 18.0);
  EXPECT_EQ(query("getLatestForCurrency:exchangeRate", Json{{"currencyId", "mxn"}}), Json::array());
  EXPECT_EQ(query("getLatestForCurrency:exchangeRate"), Json::array());
}

TEST_F(QueryCatalogueMoneyTest, ParametersOfTheWrongKindFailTheQuery) {
  // message is a fragment that the failure text must contain, so several rows check just that the
  // offending parameter is named. In the getByDateRange row the null end alone would give an empty
  // answer, yet the number in "start" must still be reported.
  const struct {
    const char* type;
    Json params;
    const char* message;
  } cases[] = {
      {"watchAllExpenses:expense", {{"startDate", 5}}, "\"startDate\""},
      {"watchAllExpenses:expense", {{"endDate", "not a date"}}, "\"endDate\""},
      {"watchAllExpenses:expense", {{"category", 3}}, "\"category\" must be a text, not number"},
      {"getByDateRange:expense", {{"start", 1}, {"end", nullptr}}, "\"start\""},
      {"watchExpensesByDay:expense", {{"startDate", true}}, "\"startDate\""},
      {"watchAllFixedExpenses:fixedExpense", {{"active", "yes"}}, "\"active\""},
      {"getById:tax", {{"id", 7}}, "\"id\" must be a text, not number"},
      {"getLatestForCurrency:exchangeRate", {{"currencyId", Json::array()}}, "\"currencyId\" must be a text, not array"},
  };
  for (const auto& c : cases) {
    // The second call to failure, after the <<, runs only if the check fails, to show the text
    // that was really produced.
    EXPECT_NE(failure(c.type, c.params).find(c.message), std::string::npos)
        << c.type << " " << c.params.dump() << ": " << failure(c.type, c.params);
  }
}

TEST(QueryDependenciesMoney, EachQueryRerunsOnItsListedTypes) {
  using enum EntityType;
  // The bare names are EntityType enumerators. The vectors are compared element by element, so the
  // order of the types counts as well. The category report also reruns on expenseCategory, and the
  // rate queries also rerun on currency.
  const std::vector<std::pair<const char*, std::vector<EntityType>>> table = {
      {"customers.all", {customer}},
      {"watchAll:customer", {customer}},
      {"filterByName:customer", {customer}},
      {"getCustomerById:customer", {customer}},
      {"expenses.all", {expense}},
      {"watchAll:expense", {expense}},
      {"watchAllExpenses:expense", {expense}},
      {"getByDateRange:expense", {expense}},
      {"watchExpensesByDay:expense", {expense}},
      {"watchExpensesByCategory:expense", {expense, expenseCategory}},
      {"expenseCategories.all", {expenseCategory}},
      {"watchAll:expenseCategory", {expenseCategory}},
      {"fixedExpenses.all", {fixedExpense}},
      {"watchAll:fixedExpense", {fixedExpense}},
      {"watchAllFixedExpenses:fixedExpense", {fixedExpense}},
      {"taxes.all", {tax}},
      {"watchAll:tax", {tax}},
      {"getActiveTaxes:tax", {tax}},
      {"watchActiveTaxes:tax", {tax}},
      {"getById:tax", {tax}},
      {"watchAll:payrollConfig", {payrollConfig}},
      {"watchAll:payrollRun", {payrollRun}},
      {"watchAll:payrollItem", {payrollItem}},
      {"currencies.all", {currency}},
      {"watchAll:currency", {currency}},
      {"exchangeRates.all", {exchangeRate, currency}},
      {"watchAll:exchangeRate", {exchangeRate, currency}},
      {"getByCurrency:exchangeRate", {exchangeRate, currency}},
      {"getLatestForCurrency:exchangeRate", {exchangeRate, currency}},
  };
  for (const auto& [type, rerunOn] : table) EXPECT_EQ(queryDependencies(type), rerunOn) << type;
}

}  // namespace
}  // namespace tarvex
