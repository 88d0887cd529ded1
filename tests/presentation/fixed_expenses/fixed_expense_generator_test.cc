// SPDX-License-Identifier: MIT
// The generator against a real database file, through the application's own
// repositories and write interceptor, with a clock and a desktop of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale.h"
#include "core/platform/desktop_notifications.h"
#include "core/providers/provider_container.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/database/app_database.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/providers/database_providers.h"
#include "presentation/fixed_expenses/fixed_expense_generator.h"
#include "repositories/fixed_expenses/fixed_expense_generation.h"
#include "data/providers/auth_provider.h"
#include "support/database_rows.h"
#include "support/fixed_expense_resume_cases.h"
#include "support/local_time.h"
#include "support/log_capture.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

// Stores fixed expenses through the DAO, sets the manual clock, runs the generator and reads back
// the booked rows, the last date saved on the fixed expense and the notifications. The dates due
// follow from the stored row and the clock, so the clock has to be set before the run. Database,
// clock, desktop and ownership flag reach the generator through container overrides, and a test
// prepares them through the fixture's members. The desktop keeps what it is asked to show, or
// throws instead when its flag is set.
class GeneratorDesktop final : public DesktopNotifications {
 public:
  void show(const std::string&, const std::string&) override {}
  Task<void> notify(DesktopNotification notification) override {
    // Thrown before the push, so a refused notification leaves the list of shown ones untouched.
    if (failing) throw std::runtime_error("no notification service");
    shown.push_back(std::move(notification));
    co_return;
  }
  bool failing = false;
  std::vector<DesktopNotification> shown;
};

Clock::TimePoint clockAt(DateTime moment) {
  return Clock::TimePoint(std::chrono::microseconds(moment.microsecondsSinceEpoch()));
}

// Local time. The minutes are added as seconds to the instant of the full hour: at(2025, 6, 9, 0,
// 30) is local midnight plus 1800 seconds.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0) {
  return DateTime::fromSeconds(localMoment(LocalDay{year, month, day}, hour).secondsSinceEpoch() + minute * 60);
}

// Writes the count only once the run has ended, so a caller can start its int at -1 and wait for
// it to change. Both pointers must stay valid until then.
Task<void> runInto(FixedExpenseGenerator* generator, int* booked) { *booked = co_await generator->run(); }

class FixedExpenseGeneratorTest : public ::testing::Test {
 protected:
  // The members' initializers have already run here, so the database, clock and desktop exist when
  // the overrides take them. Spanish is set because the tests compare the Spanish texts.
  FixedExpenseGeneratorTest() {
    setDefaultLocaleName("es");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        desktopNotificationsProvider.overrideWithValue(std::shared_ptr<DesktopNotifications>(desktop)),
        fixedExpenseClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        fixedExpenseGenerationProvider.overrideWith([this](Ref&) { return owner; })});
    // The user that addFixedExpense names as the owner of its rows, and that the bookings carry
    // on.
    execOn(*database, "INSERT INTO users (id, name, password, role) VALUES ('admin', 'Ana', 'x', 'admin')");
  }
  ~FixedExpenseGeneratorTest() override {
    // The container goes first, so that what it holds, a started generator included, is let go
    // before the database it uses is closed.
    container.reset();
    runUntilComplete(database->close());
  }

  // Without a last generated date the due dates count from createdAt: a row created on 20 May for
  // day 1 of the month is first due on 1 June.
  void addFixedExpense(const std::string& id, const std::string& category, double amount, const std::string& schedule,
                       DateTime createdAt, std::optional<DateTime> lastGenerated = std::nullopt,
                       std::optional<DateTime> endDate = std::nullopt, const std::string& description = "Local") {
    // Every row is stored as monthly, and the keys of the schedule still set the rhythm: hours 8
    // and 20 come due twice a day, daysOfWeek once a week.
    auto values = FixedExpensesCompanion::insert(category, description, amount, "admin",
                                                 FixedExpenseFrequency::monthly, schedule,
                                                 {.id = id, .lastGeneratedDate = lastGenerated, .endDate = endDate,
                                                  .createdAt = createdAt});
    runUntilComplete(database->fixedExpensesDao().createFixedExpense(std::move(values)));
  }
  // The id must already be stored, because the result is dereferenced without a check.
  FixedExpense fixedExpense(const std::string& id) {
    return *runUntilComplete(database->fixedExpensesDao().getFixedExpenseById(id));
  }
  /// Oldest first.
  std::vector<Expense> expenses() {
    std::vector<Expense> rows = runUntilComplete(database->expensesDao().getAllExpenses());
    // The DAO's list comes newest first; the tests build their expected rows in due order.
    std::reverse(rows.begin(), rows.end());
    return rows;
  }
  std::shared_ptr<FixedExpenseGenerator> generator() { return container->read(fixedExpenseGeneratorProvider); }
  int run() { return runUntilComplete(generator()->run()); }

  // Declared before the database so that the folder exists when the file is opened and outlives
  // the members below.
  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "shop.sqlite").string(), nullptr, false});
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<GeneratorDesktop> desktop = std::make_shared<GeneratorDesktop>();
  // Read when the provider's lambda is evaluated, not when the container is built, so a test that
  // clears it does so before its first run.
  bool owner = true;
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(FixedExpenseGeneratorTest, AStartThreeDaysLateBooksEachMissedOccurrenceOnceAndNotifiesOnce) {
  // The last booking was 10 June at 20:00 and the clock stands at 13 June 21:00, so 8:00 and 20:00
  // of the 11th, 12th and 13th are due: six bookings.
  addFixedExpense("luz", "Servicios", 12.5, R"({"hours":[8,20]})", at(2025, 1, 1), at(2025, 6, 10, 20));
  clock->set(clockAt(at(2025, 6, 13, 21)));
  runUntilComplete(generator()->start());

  std::vector<std::string> expected;
  // Days outside and hours inside give the same oldest-first order as expenses(), so the two lists
  // can be compared whole.
  for (int day : {11, 12, 13})
    for (int hour : {8, 20}) {
      const DateTime due = at(2025, 6, day, hour);
      // The booking's id is computed from the fixed expense and its due date, so the same date
      // leads to the same id on any run.
      expected.push_back(fixedExpenseBookingId("luz", due) + "|Servicios|Local (recurrente)|12.50|admin|" +
                         due.toString());
    }
  std::vector<std::string> booked;
  for (const Expense& e : expenses()) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", e.amount);
    booked.push_back(e.id + "|" + e.category + "|" + e.description + "|" + amount + "|" + e.userId + "|" +
                     e.createdAt.toString());
  }
  EXPECT_EQ(booked, expected);
  // The date saved is that of the last occurrence, 20:00, and not the 21:00 at which the run took
  // place.
  EXPECT_EQ(fixedExpense("luz").lastGeneratedDate, at(2025, 6, 13, 20));
  ASSERT_EQ(desktop->shown.size(), 1u);
  EXPECT_EQ(desktop->shown[0].id, 0u);
  EXPECT_EQ(desktop->shown[0].title, "Gastos fijos generados");
  EXPECT_EQ(desktop->shown[0].body, "Se generaron 6 gastos fijos");

  // A second run, and two at once, find nothing more.
  EXPECT_EQ(run(), 0);
  // A finished run returns zero or more, so -1 can only mean that it has not ended.
  int first = -1;
  int second = -1;
  // Declared after the two ints, so it is destroyed before the variables its tasks write to.
  AsyncScope scope;
  scope.spawn(runInto(generator().get(), &first));
  scope.spawn(runInto(generator().get(), &second));
  runUntil([&] { return first >= 0 && second >= 0; }, std::chrono::seconds(10), "two runs");
  EXPECT_EQ(first + second, 0);
  EXPECT_EQ(expenses().size(), 6u);
  EXPECT_EQ(desktop->shown.size(), 1u);
}

TEST_F(FixedExpenseGeneratorTest, TwoRunsStartedTogetherBookEachDateOnce) {
  addFixedExpense("luz", "Servicios", 12.5, R"({"hours":[8,20]})", at(2025, 1, 1), at(2025, 6, 10, 20));
  // Adds one date, 1 June, to the six of the other row: seven in all.
  addFixedExpense("renta", "Alquiler", 1850, R"({"daysOfMonth":[1]})", at(2025, 5, 20));
  clock->set(clockAt(at(2025, 6, 13, 21)));
  int first = -1;
  int second = -1;
  AsyncScope scope;
  scope.spawn(runInto(generator().get(), &first));
  scope.spawn(runInto(generator().get(), &second));
  runUntil([&] { return first >= 0 && second >= 0; }, std::chrono::seconds(10), "two runs");
  // The run spawned first is credited with all seven. The dates are not split between the two, and
  // the second finds nothing left.
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(expenses().size(), 7u);
}

TEST_F(FixedExpenseGeneratorTest, OneBookingIsNamedInTheNotificationAndTheHourlyTimerBooksTheNext) {
  // Created on a Wednesday and due on Mondays, so the first date is Monday 9 June at 00:00, half
  // an hour before the clock's time.
  addFixedExpense("renta", "Alquiler", 1850, R"({"daysOfWeek":[1]})", at(2025, 6, 4, 10));
  clock->set(clockAt(at(2025, 6, 9, 0, 30)));
  runUntilComplete(generator()->start());
  ASSERT_EQ(desktop->shown.size(), 1u);
  EXPECT_EQ(desktop->shown[0].body, "Se generó: Alquiler: $1850.00");

  // Moves to 16 June 00:30, just past the next Monday's midnight. The booking itself is made by
  // the main loop, which is why the test then waits for the row instead of reading it at once.
  clock->advance(std::chrono::hours(24 * 7));
  runUntil([&] { return expenses().size() == 2; }, std::chrono::seconds(10), "the timer's booking");
  EXPECT_EQ(fixedExpense("renta").lastGeneratedDate, at(2025, 6, 16));
}

TEST_F(FixedExpenseGeneratorTest, ABookingThatReachesTheEndDatePausesTheFixedExpense) {
  // Due on 1 February and 1 March. The second equals the end date, and that is what pauses it.
  addFixedExpense("seguro", "Seguros", 90, R"({"daysOfMonth":[1]})", at(2025, 1, 5), std::nullopt, at(2025, 3, 1));
  // Due at 8:00 on 1 and 2 March. The end is 3 March at 00:00, so that day's 8:00 falls after it.
  // With the two of the other row the run books four.
  addFixedExpense("diario", "Servicios", 5, R"({"hours":[8]})", at(2025, 3, 1, 1), std::nullopt, at(2025, 3, 3));
  clock->set(clockAt(at(2025, 6, 1, 12)));
  EXPECT_EQ(run(), 4);
  EXPECT_FALSE(fixedExpense("seguro").active);
  EXPECT_EQ(fixedExpense("seguro").lastGeneratedDate, at(2025, 3, 1));
  // No booking falls on its end day: it stays active and books nothing more.
  EXPECT_TRUE(fixedExpense("diario").active);
  EXPECT_EQ(fixedExpense("diario").lastGeneratedDate, at(2025, 3, 2, 8));
  EXPECT_EQ(run(), 0);
}

TEST_F(FixedExpenseGeneratorTest, AnInvalidScheduleIsLoggedAndSkippedWhileTheOthersBook) {
  addFixedExpense("roto", "Otros", 10, R"({"hours":[25]})", at(2025, 6, 1));
  addFixedExpense("renta", "Alquiler", 1850, R"({"daysOfMonth":[5]})", at(2025, 6, 1, 1));
  clock->set(clockAt(at(2025, 6, 10)));
  LogCapture log;
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(log.contains(R"(FixedExpenseGenerator: skipping fixed expense roto, invalid scheduleData: {"hours":[25]})"));
  // The run leaves the broken row as it was, neither paused nor dated.
  EXPECT_TRUE(fixedExpense("roto").active);
  EXPECT_FALSE(fixedExpense("roto").lastGeneratedDate.has_value());
}

TEST_F(FixedExpenseGeneratorTest, AFailingNotificationIsLoggedAndTheBookingsStay) {
  addFixedExpense("renta", "Alquiler", 1850, R"({"daysOfMonth":[5]})", at(2025, 6, 1, 1));
  clock->set(clockAt(at(2025, 6, 10)));
  desktop->failing = true;
  LogCapture log;
  // The count is still 1: an error from the desktop is caught and does not undo or hide what was
  // booked.
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(log.contains("Could not show notification: no notification service"));
  EXPECT_EQ(expenses().size(), 1u);
}

TEST_F(FixedExpenseGeneratorTest, AFailedBookingStopsTheRunAndTheDateDoesNotMoveOn) {
  // Due on 5 April, 5 May and 5 June. Only the April date comes before the trigger's limit.
  addFixedExpense("renta", "Alquiler", 1850, R"({"daysOfMonth":[5]})", at(2025, 4, 1, 1));
  clock->set(clockAt(at(2025, 6, 10)));
  // The database refuses the bookings after 1 May: the May one fails.
  execOn(*database, "CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.created_at > " +
                        std::to_string(at(2025, 5, 1).secondsSinceEpoch()) +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  LogCapture log;
  // April's booking is stored, yet a run that ends in an error returns 0 and announces nothing.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(log.contains("FixedExpenseGenerator error: "));
  EXPECT_TRUE(desktop->shown.empty());
  EXPECT_EQ(expenses().size(), 1u);
  // The date moves with each booking stored, not at the end of the run, so the next run takes up
  // at May and books the remaining two.
  EXPECT_EQ(fixedExpense("renta").lastGeneratedDate, at(2025, 4, 5));
  execOn(*database, "DROP TRIGGER refuse");
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(fixedExpense("renta").lastGeneratedDate, at(2025, 6, 5));
}

TEST_F(FixedExpenseGeneratorTest, ADeviceThatDoesNotOwnTheDataBooksNothing) {
  // Three dates are due here, as in the failed booking's test, so the empty result comes from
  // ownership alone.
  addFixedExpense("renta", "Alquiler", 1850, R"({"daysOfMonth":[5]})", at(2025, 4, 1, 1));
  clock->set(clockAt(at(2025, 6, 10)));
  owner = false;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(expenses().empty());
  EXPECT_TRUE(desktop->shown.empty());
}

// The form's road: the repository saves the edit at the clock's time, then
// the generator books at its own, and books nothing the pause passed over by
// the schedule saved.
TEST_F(FixedExpenseGeneratorTest, AnEditThatResumesWithANewScheduleBooksNothingOfThePause) {
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "admin", .name = "Ana", .role = UserRole::admin});
  int n = 0;
  for (const ResumeWithNewSchedule& c : resumeWithNewScheduleCases()) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so each needs an id of its own.
    const std::string id = "edited-" + std::to_string(++n);
    addFixedExpense(id, "Renta", 900, c.storedSchedule, localTime(2025, 1, 1), c.lastGenerated);
    // Paused through the DAO, so that the repository's update below finds an inactive row and sees
    // the edit as a resume.
    runUntilComplete(database->fixedExpensesDao().updateActive(id, false));
    FixedExpense edited = fixedExpense(id);
    edited.frequency = c.frequency;
    edited.scheduleData = c.schedule;
    edited.frequencyInterval = c.interval;
    edited.endDate = c.endDate;
    edited.active = true;
    // Set before the update, which works out the new last generated date from the moment of
    // resuming.
    clock->set(clockAt(c.resumedAt));
    runUntilComplete(container->read(fixedExpenseRepositoryProvider)->update(edited));
    EXPECT_EQ(fixedExpense(id).lastGeneratedDate, c.lastGeneratedAfter);

    clock->set(clockAt(c.checkedAt));
    // Bookings of earlier cases are still in the table, so only the growth is compared.
    const std::size_t before = expenses().size();
    EXPECT_EQ(run(), static_cast<int>(c.due.size()));
    EXPECT_EQ(expenses().size(), before + c.due.size());
    for (const DateTime& due : c.due) {
      // Looking up the id derived from each date proves which dates were booked, where the count
      // alone would not.
      const auto booked = runUntilComplete(database->expensesDao().getExpenseById(fixedExpenseBookingId(id, due)));
      EXPECT_TRUE(booked.has_value()) << due.toString();
    }
    runUntilComplete(database->fixedExpensesDao().updateActive(id, false));  // out of the next cases' runs
  }
}

TEST_F(FixedExpenseGeneratorTest, NotificationTextsInTwoLanguages) {
  const auto english = lookupAppLocalizations(Locale("en"));
  EXPECT_EQ(fixedExpenseNotificationLine("Alquiler", 1850), "Alquiler: $1850.00");
  EXPECT_EQ(fixedExpenseNotificationLine("Luz", 12.345), "Luz: $12.35");
  // One line is quoted in the text; with two or more only their number is given.
  EXPECT_EQ(fixedExpenseNotificationText(*english, {"Rent: $10.00"}).body, "Generated: Rent: $10.00");
  EXPECT_EQ(fixedExpenseNotificationText(*currentL10n(), {"a", "b"}).body, "Se generaron 2 gastos fijos");
}

}  // namespace
}  // namespace tarvex::testing
