// SPDX-License-Identifier: MIT
// The plain writes of currencies, exchange rates, taxes, payment methods,
// expense categories, fixed expenses and payroll, run as the mutation service
// runs them: through the dispatch with the canonical operations read back, on
// the worker.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/tables/currencies.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/expense_categories.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/payment_methods.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/products.h"
#include "data/tables/taxes.h"
#include "data/tables/users.h"
#include "network/server/commands/database_operations.h"
#include "network/server/server_database_fixture.h"
#include "network/server/support/operation_data.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/models/fixed_expense_schedule.h"
#include "support/fixed_expense_resume_cases.h"
#include "support/manual_clock.h"
#include "support/steady_database.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::dataOf;
using testing::hasData;

using testing::runUntilComplete;

// Sends single create, update and delete commands to a server database and checks both the rows
// they leave and the operations they report. Tests write through apply or applyAt, which hand the
// work to the worker and return the operations read back, then look at the stored row with byId or
// at the table's size with count. The users ana and luis exist before each test body, since fixed
// expenses and payroll rows name a user. A separate test at the end opens its own database on a
// stopped clock, to tell the database's time from the time given to the command.
class MoneyRoutinesTest : public testing::ServerDatabaseTest {
 protected:
  // Uses db without calling a base SetUp, so the fixture must have it open before this runs.
  void SetUp() override {
    for (const char* id : {"ana", "luis"}) {
      // The id is set explicitly so that later data can name the user by it, as in "userId":
      // "ana".
      runUntilComplete(db->users().insert(UsersCompanion::insert(id, "secret", {.id = std::string(id)})));
    }
  }

  // Runs the command at the fixture's serverNow. Deletes pass std::nullopt as data unless the
  // routine needs a field from it.
  std::vector<Operation> apply(OperationType type, const std::string& entityType, const std::string& entityId,
                               std::optional<Json> data) {
    return applyAt(serverNow, type, entityType, entityId, std::move(data));
  }
  /// As the server runs a command at `now`.
  std::vector<Operation> applyAt(DateTime now, OperationType type, const std::string& entityType,
                                 const std::string& entityId, std::optional<Json> data) {
    // The operation and the time are captured by value, so the worker uses its own copies and not
    // the caller's arguments.
    return onWorker([op = Operation::make(type, entityType, entityId, std::move(data)), now](DatabaseSession& session) {
      return database_operations::executeAndCollect(session, op, nullptr, now);
    });
  }

  // Reads one row as Row, or nothing when the id is not there. The table name is joined into the
  // SQL because a placeholder can stand for a value but not for a table; the id is bound. Row has
  // to be the type that matches the table's columns.
  template <class Row>
  std::optional<Row> byId(const std::string& table, const std::string& id) {
    return onWorker([sql = "SELECT * FROM " + table + " WHERE id = ?", id](DatabaseSession& s) {
      const sqlite::SqlValue key[] = {id};
      return singleRowAs<Row>(s.select(sql, key));
    });
  }
  // Fetches a constant for each row and counts the rows returned, which is enough for the few a
  // test writes.
  std::size_t count(const std::string& table) {
    return onWorker([sql = "SELECT 1 FROM " + table](DatabaseSession& s) { return s.select(sql).size(); });
  }
};

TEST_F(MoneyRoutinesTest, ACurrencyHasSeparateCreateAndUpdatePaths) {
  // The entity id is empty, so the new row takes its id from the data.
  apply(OperationType::create, "currency", "",
        Json{{"id", "usd"}, {"code", "USD"}, {"name", "Dólar"}, {"symbol", "US$"}, {"isBase", true}, {"exchangeRate", 36.5}});
  // Here the entity id picks the row and the id in the data is passed over. The update replaces
  // the whole row: symbol, isBase and exchangeRate are left out, so US$, true and 36.5 give way to
  // the defaults "$", false and 1.
  apply(OperationType::update, "currency", "usd", Json{{"id", "ignored"}, {"code", "USD"}, {"name", "Dólar"}});
  std::optional<Currency> stored = byId<Currency>("currencies", "usd");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->symbol, "$");
  EXPECT_FALSE(stored->isBase);
  EXPECT_DOUBLE_EQ(stored->exchangeRate, 1);

  // An update of a currency that is not there inserts nothing. The read-back then finds no row for
  // eur, and that is what turns the reported operation into a delete.
  const std::vector<Operation> missing =
      apply(OperationType::update, "currency", "eur", Json{{"code", "EUR"}, {"name", "Euro"}});
  EXPECT_FALSE(byId<Currency>("currencies", "eur"));
  EXPECT_EQ(missing.at(0).type, OperationType::delete_);
  // The id usd2 is new but the code USD is taken, and the create fails instead of overwriting the
  // first currency.
  EXPECT_ANY_THROW(apply(OperationType::create, "currency", "", Json{{"id", "usd2"}, {"code", "USD"}, {"name", "Otro"}}));
  // A create does not make up an id when the data has none.
  EXPECT_ANY_THROW(apply(OperationType::create, "currency", "", Json{{"code", "EUR"}, {"name", "Euro"}}));
}

TEST_F(MoneyRoutinesTest, AnExchangeRateFallsBackToTheEntityIdAndALenientDate) {
  // The rate below refers to this currency, so it has to be stored first.
  apply(OperationType::create, "currency", "", Json{{"id", "usd"}, {"code", "USD"}, {"name", "Dólar"}});
  const DateTime before = serverNow;
  // Unlike a currency, a rate is inserted by an update of an unknown id, and the data has no id,
  // so r1 comes from the entity id. "ayer" cannot be read as a date; the write goes through and
  // the row gets a current time.
  std::vector<Operation> ops =
      apply(OperationType::update, "exchangeRate", "r1", Json{{"currencyId", "usd"}, {"rate", 40}, {"createdAt", "ayer"}});
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].type, OperationType::update);
  std::optional<ExchangeRate> stored = byId<ExchangeRate>("exchange_rates", "r1");
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(stored->rate, 40);
  // Compared as not earlier than the command's time, since the fallback need not equal it to the
  // second.
  EXPECT_GE(stored->createdAt.secondsSinceEpoch(), before.secondsSinceEpoch());

  // A create on an id already in use overwrites the row: with no rate given, 40 becomes the
  // default 1, and the table still holds one row.
  apply(OperationType::create, "exchangeRate", "", Json{{"id", "r1"}, {"currencyId", "usd"}});
  EXPECT_DOUBLE_EQ(byId<ExchangeRate>("exchange_rates", "r1")->rate, 1);
  EXPECT_EQ(count("exchange_rates"), 1u);
  // The currency has no fallback, so a rate that names none is refused even though its id is
  // known.
  EXPECT_ANY_THROW(apply(OperationType::create, "exchangeRate", "r2", Json{{"rate", 2}}));
}

TEST_F(MoneyRoutinesTest, ATaxAndAPaymentMethodTakeTheirDefaults) {
  // The name's default, the empty text, is one the table's rules refuse.
  EXPECT_ANY_THROW(apply(OperationType::update, "tax", "", Json{{"id", "t1"}, {"rate", 0.21}}));
  // The update inserts the tax, as t1 is not stored yet. Leaving out isActive gives an active tax,
  // and leaving out startDate gives one without a start.
  apply(OperationType::update, "tax", "", Json{{"id", "t1"}, {"name", "IVA"}, {"rate", 0.21}});
  std::optional<Tax> tax = byId<Tax>("taxes", "t1");
  ASSERT_TRUE(tax);
  EXPECT_DOUBLE_EQ(tax->rate, 0.21);
  EXPECT_TRUE(tax->isActive);
  EXPECT_EQ(tax->startDate, std::nullopt);
  // A tax's start date is read strictly: text that is no date fails the command, where an exchange
  // rate's createdAt would fall back.
  EXPECT_ANY_THROW(apply(OperationType::update, "tax", "", Json{{"id", "t1"}, {"name", "IVA"}, {"startDate", "pronto"}}));

  // Deleting the tax takes it off its products, which are reported too.
  apply(OperationType::create, "product", "", Json{{"id", "p1"}, {"name", "Café"}, {"taxId", "t1"}});
  // The order matters to the checks below: the tax's own delete comes first, then the product with
  // its taxId now null.
  const std::vector<Operation> ops = apply(OperationType::delete_, "tax", "t1", std::nullopt);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].type, OperationType::delete_);
  EXPECT_TRUE(dataOf(ops[1]).at("taxId").is_null());

  // Only the id and the label are sent, so the icon, colour, order and active flag checked below
  // are the routine's defaults.
  apply(OperationType::create, "paymentMethod", "", Json{{"id", "pm1"}, {"label", "Vale"}});
  std::optional<PaymentMethod> method = byId<PaymentMethod>("payment_methods", "pm1");
  ASSERT_TRUE(method);
  EXPECT_EQ(method->iconCode, 58825);
  EXPECT_EQ(method->colorValue, 4288585374);
  EXPECT_EQ(method->sortOrder, 0);
  EXPECT_TRUE(method->active);
  // The icon code must be a whole number. 5.5 is refused and not cut to 5, and the stored row
  // keeps its earlier code.
  EXPECT_ANY_THROW(apply(OperationType::update, "paymentMethod", "", Json{{"id", "pm1"}, {"iconCode", 5.5}}));
  EXPECT_EQ(byId<PaymentMethod>("payment_methods", "pm1")->iconCode, 58825);
}

TEST_F(MoneyRoutinesTest, AnExpenseCategorysEditKeepsItsCreationTime) {
  apply(OperationType::create, "expenseCategory", "",
        Json{{"id", "k1"}, {"name", "Luz"}, {"createdAt", "2024-05-01T10:00:00.000"}});
  // The edit is made twice, once without a creation time and once with a different one. Both must
  // leave the time of the create in place, while name and icon change.
  for (const Json& date : {Json(nullptr), Json("2025-01-01T00:00:00.000")}) {
    Json edit{{"id", "k1"}, {"name", "Electricidad"}, {"iconCode", 7}};
    // The null only marks the round in which the key is left out; it is not sent as a null.
    if (!date.is_null()) edit["createdAt"] = date;
    apply(OperationType::update, "expenseCategory", "k1", edit);
    const std::optional<ExpenseCategory> stored = byId<ExpenseCategory>("expense_categories", "k1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Electricidad");
    EXPECT_EQ(stored->iconCode, 7);
    EXPECT_EQ(stored->createdAt, DateTime::parse("2024-05-01T10:00:00.000")) << edit.dump();
  }
}

TEST_F(MoneyRoutinesTest, AFixedExpenseWithoutAScheduleTakesItsFrequencysDefault) {
  // One command and the row it should leave. The frequency is Json so that a case can send null,
  // and an empty schedule means the key is not sent at all.
  struct Case {
    Json frequency;
    std::optional<std::string> schedule;
    FixedExpenseFrequency storedFrequency;
    std::string storedSchedule;
  };
  // Frequency names are matched by case, so "Weekly" is unknown and becomes monthly, as null does.
  // The default schedule follows the frequency that is stored, not the text that was sent. A
  // schedule that is given is kept as it came, even when it is not JSON.
  const Case cases[] = {
      {"weekly", std::nullopt, FixedExpenseFrequency::weekly, R"({"daysOfWeek":[1]})"},
      {"daily", std::nullopt, FixedExpenseFrequency::daily, R"({"hours":[8]})"},
      {"annual", std::nullopt, FixedExpenseFrequency::annual, R"({"months":[1],"daysOfMonth":[1]})"},
      {"Weekly", std::nullopt, FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})"},
      {nullptr, std::nullopt, FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})"},
      {"daily", "{not json", FixedExpenseFrequency::daily, "{not json"},
  };
  for (const Case& c : cases) {
    Json data = {{"id", "f1"}, {"description", "Alquiler"}, {"amount", 900}, {"userId", "ana"}, {"frequency", c.frequency}};
    if (c.schedule) data["scheduleData"] = *c.schedule;
    // Each case creates f1 again, which replaces the row of the case before.
    apply(OperationType::create, "fixedExpense", "", data);
    const std::optional<FixedExpense> stored = byId<FixedExpense>("fixed_expenses", "f1");
    ASSERT_TRUE(stored) << data.dump();
    EXPECT_EQ(stored->frequency, c.storedFrequency) << data.dump();
    EXPECT_EQ(stored->scheduleData, c.storedSchedule) << data.dump();
    EXPECT_EQ(stored->category, "Otro");
    EXPECT_EQ(stored->frequencyInterval, 1);
  }
  // This one has neither a user nor an amount.
  EXPECT_ANY_THROW(apply(OperationType::create, "fixedExpense", "", Json{{"id", "f2"}, {"description", "Luz"}}));
  // Without an amount, or with one not above 0, it would book nothing worth booking.
  for (const Json& amount : {Json(nullptr), Json(0), Json(-40)}) {
    Json data = {{"id", "f3"}, {"description", "Luz"}, {"userId", "ana"}, {"frequency", "monthly"}};
    if (!amount.is_null()) data["amount"] = amount;
    EXPECT_ANY_THROW(apply(OperationType::create, "fixedExpense", "", data)) << data.dump();
  }
  // None of the three refusals above left a row behind.
  EXPECT_FALSE(byId<FixedExpense>("fixed_expenses", "f3"));
}

// A terminal's edit that switches a paused fixed expense back on and changes
// its schedule: the server skips the pause by the schedule the edit saves, at
// the server's own time, whatever last generated date the terminal sends.
TEST_F(MoneyRoutinesTest, AnEditThatResumesAFixedExpenseSkipsThePauseByTheScheduleItSaves) {
  int n = 0;
  for (const testing::ResumeWithNewSchedule& c : testing::resumeWithNewScheduleCases()) {
    SCOPED_TRACE(c.name);
    // Each case gets an id of its own, resumed-1, resumed-2 and so on, so no case starts from a
    // row that another has already resumed.
    const std::string id = "resumed-" + std::to_string(++n);
    // The expense is stored paused, with its old schedule and the last date it was generated for.
    apply(OperationType::create, "fixedExpense", "",
          Json{{"id", id}, {"description", "Renta"}, {"amount", 900}, {"userId", "ana"}, {"frequency", "monthly"},
               {"scheduleData", c.storedSchedule}, {"lastGeneratedDate", c.lastGenerated.toIso8601()},
               {"createdAt", "2025-01-01T00:00:00.000"}, {"active", false}});
    // Starting from the stored row makes the edit a whole entity, as a terminal sends it, with the
    // old last generated date still inside.
    FixedExpense edited = byId<FixedExpense>("fixed_expenses", id).value();
    edited.frequency = c.frequency;
    edited.scheduleData = c.schedule;
    edited.frequencyInterval = c.interval;
    edited.endDate = c.endDate;
    edited.active = true;
    // Run at the case's own time instead of serverNow, because how much of the pause is skipped
    // depends on when the expense is resumed.
    applyAt(c.resumedAt, OperationType::update, "fixedExpense", id, edited.toJson());
    const FixedExpense resumed = byId<FixedExpense>("fixed_expenses", id).value();
    EXPECT_EQ(resumed.scheduleData, c.schedule);
    EXPECT_EQ(resumed.lastGeneratedDate, c.lastGeneratedAfter);
    // The due dates are worked out from the row as stored, so a wrong last generated date would
    // show here as missing or extra dates.
    EXPECT_EQ(pendingDueDates(resumed, scheduleFromJson(resumed.scheduleData), c.checkedAt), c.due);
  }
}

TEST_F(MoneyRoutinesTest, PayrollRowsAreReportedAsTheyAre) {
  // The status "bogus" is not refused: it is stored as draft, and the operation reports the stored
  // value and not the one sent.
  std::vector<Operation> ops = apply(OperationType::create, "payrollRun", "",
                                     Json{{"id", "run1"}, {"userId", "ana"}, {"status", "bogus"}, {"periodStart", 1714557600000}});
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].type, OperationType::update);
  EXPECT_EQ(dataOf(ops[0]).at("status"), "draft");
  // An unknown concept falls back to manual in the same way.
  ops = apply(OperationType::create, "payrollItem", "",
              Json{{"id", "it1"}, {"runId", "run1"}, {"concept", "nothing"}, {"amount", 100}});
  EXPECT_EQ(ops.at(0).type, OperationType::update);
  EXPECT_EQ(byId<PayrollItem>("payroll_items", "it1")->concept_, PayrollConcept::manual);

  // The run's delete takes its lines, and says so.
  ops = apply(OperationType::delete_, "payrollRun", "run1", std::nullopt);
  EXPECT_EQ(count("payroll_items"), 0u);
  // The run is reported first and its line after it, both as gone.
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].entityType, "payrollRun");
  EXPECT_EQ(ops[1].entityType, "payrollItem");
  EXPECT_EQ(ops[1].type, OperationType::delete_);
}

TEST_F(MoneyRoutinesTest, APayrollConfigurationIsKeyedByItsUser) {
  // The fixed amount set here must not survive the second write below.
  apply(OperationType::create, "payrollConfig", "", Json{{"id", "cfg1"}, {"userId", "ana"}, {"fixedAmount", 900}});
  // A second configuration for the same user overwrites the first, id
  // included: the old id is reported gone.
  std::vector<Operation> ops = apply(OperationType::create, "payrollConfig", "",
                                     Json{{"id", "cfg2"}, {"userId", "ana"}, {"payPeriod", "weekly"}});
  EXPECT_EQ(count("employee_payroll_config"), 1u);
  // The delete of the old id comes before the update of the new one.
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].entityId, "cfg1");
  EXPECT_EQ(ops[0].type, OperationType::delete_);
  EXPECT_EQ(ops[1].entityId, "cfg2");
  EXPECT_EQ(ops[1].type, OperationType::update);
  EXPECT_EQ(dataOf(ops[1]).at("payPeriod"), "weekly");
  // The second write gave no fixed amount, so the 900 is cleared and not carried over.
  EXPECT_TRUE(dataOf(ops[1]).at("fixedAmount").is_null());
  EXPECT_TRUE(byId<EmployeePayrollConfigData>("employee_payroll_config", "cfg2")->updatedAt);

  // A delete without a user removes nothing, and reports the row as it is.
  ops = apply(OperationType::delete_, "payrollConfig", "cfg2", std::nullopt);
  EXPECT_EQ(count("employee_payroll_config"), 1u);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].type, OperationType::update);

  // The user in the data picks the row and the entity id is not looked at. The report still names
  // the row that was removed, cfg2.
  ops = apply(OperationType::delete_, "payrollConfig", "whatever", Json{{"userId", "ana"}});
  EXPECT_EQ(count("employee_payroll_config"), 0u);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].entityId, "cfg2");
  EXPECT_EQ(ops[0].type, OperationType::delete_);
}

// What a command leaves out of a row is stamped with the database's time, not
// the system's: a stopped clock far from any run's own time shows which.
TEST(CommandStampsTest, TheTimesACommandLeavesOutAreTheDatabases) {
  // The command below is given a time some 303 days after this one, so a stamp taken from it could
  // not be mistaken for the database's.
  constexpr std::int64_t kStopped = 1741082400;  // 2025-03-04 10:00:00 UTC
  // Declared before the database, so it is destroyed after it and the file's folder outlives its
  // user.
  testing::TemporaryFolder folder;
  AppDatabase db(testing::steadyDatabaseOptions(
      (folder.path() / "server.sqlite").string(),
      std::make_shared<testing::ManualClock>(Clock::TimePoint(std::chrono::seconds(kStopped)))));
  runUntilComplete(db.users().insert(UsersCompanion::insert("ana", "secret", {.id = std::string("ana")})));
  // A create and the query that reads back the time it left out.
  struct Write {
    const char* entityType;
    Json data;
    const char* stampOf;
  };
  // The order matters: the payroll item belongs to run1, which the first entry creates.
  const Write writes[] = {
      {"payrollRun", Json{{"id", "run1"}, {"userId", "ana"}}, "SELECT created_at FROM payroll_runs"},
      {"payrollItem", Json{{"id", "it1"}, {"runId", "run1"}, {"amount", 100}}, "SELECT created_at FROM payroll_items"},
      {"payrollConfig", Json{{"id", "cfg1"}, {"userId", "ana"}, {"fixedAmount", 900}},
       "SELECT created_at FROM employee_payroll_config"},
      {"area", Json{{"id", "a1"}, {"name", "Barra"}, {"iconCode", 57}}, "SELECT updated_at FROM areas"},
  };
  for (const Write& write : writes) {
    // The write and the read share one run on the worker. A missing row makes at throw and a null
    // stamp makes std::get throw, so neither can pass for a time.
    const std::int64_t stamped = runUntilComplete(
        db.run({}, [&write, op = Operation::make(OperationType::create, write.entityType, "", write.data)](
                       DatabaseSession& session) {
          database_operations::executeAndCollect(session, op, nullptr, DateTime::fromSeconds(1767268800));
          return std::get<std::int64_t>(session.select(write.stampOf).at(0).at(0));
        }));
    EXPECT_EQ(stamped, kStopped) << write.entityType;
  }
  // Closed here, while the folder that holds its file still exists.
  runUntilComplete(db.close());
}

}  // namespace
}  // namespace tarvex
