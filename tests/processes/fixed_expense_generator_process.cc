// SPDX-License-Identifier: MIT
// One run of the fixed-expense generator in a process of its own, for the
// tests that kill it: opens the database in FOLDER, judges the due dates at
// NOW (Unix seconds), books, prints "BOOKED <n>" and ends.
//
//   fixed_expense_generator_process FOLDER NOW [--kill-after N]
//
// With --kill-after the process sends itself SIGKILL when the generator asks
// for its (N+1)-th booking, after N bookings have committed.
#include <glib.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/platform/desktop_notifications.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "presentation/fixed_expenses/fixed_expense_generator.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/fixed_expenses/local_fixed_expense_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {
namespace {

// Runs the generator once against a database file, with its surroundings replaced through provider
// overrides: the clock stands still at NOW, the desktop shows nothing and, if a kill is asked for,
// the repository counts bookings. main builds the overrides, spawns runOnce and blocks in the GLib
// loop until runOnce quits it. The result comes back through a pointer to a local of main, which
// therefore has to outlive the coroutine. A kill strikes inside book, so that run prints no
// "BOOKED" line.
class StandingClock final : public Clock {
 public:
  explicit StandingClock(std::int64_t seconds) : now_(std::chrono::seconds(seconds)) {}
  TimePoint now() const override { return now_; }
  // Drops the callback and hands back an empty subscription, so nothing scheduled on this clock
  // fires during the run.
  Subscription schedule(Duration, std::function<void()>, bool) override { return Subscription(); }
  // Completes without waiting, and now() stays the same afterwards.
  Task<void> delay(Duration) override { co_return; }

 private:
  TimePoint now_;
};

class SilentDesktop final : public DesktopNotifications {
 public:
  void show(const std::string&, const std::string&) override {}
  Task<void> notify(DesktopNotification) override { co_return; }
};

/// The real repository, killed before its (limit + 1)-th booking.
class KillingRepository final : public FixedExpenseRepository {
 public:
  KillingRepository(std::shared_ptr<FixedExpenseRepository> inner, long limit) : inner_(std::move(inner)), limit_(limit) {}
  Task<CommandResult> create(FixedExpense f) override { return inner_->create(std::move(f)); }
  Task<CommandResult> update(FixedExpense f) override { return inner_->update(std::move(f)); }
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override {
    return inner_->deleteById(std::move(id), std::move(reason));
  }
  Task<std::vector<FixedExpense>> getAll() override { return inner_->getAll(); }
  Task<std::vector<FixedExpense>> getActiveFixedExpenses() override { return inner_->getActiveFixedExpenses(); }
  Stream<std::vector<FixedExpense>> watchAllFixedExpenses(FixedExpenseFilter filter) override {
    return inner_->watchAllFixedExpenses(std::move(filter));
  }
  Task<void> updateActive(std::string id, bool active) override { return inner_->updateActive(std::move(id), active); }
  Task<void> updateLastGeneratedDate(std::string id, DateTime date) override {
    return inner_->updateLastGeneratedDate(std::move(id), date);
  }
  Task<FixedExpenseBookingResult> book(FixedExpenseBooking booking) override {
    // The count is compared before it is raised: with a limit of 2 the calls see 0, 1 and 2, so
    // the third one raises and never reaches the inner repository. SIGKILL cannot be caught, so no
    // destructor or rollback code runs and the database file stays as the earlier bookings left
    // it.
    if (booked_++ == limit_) std::raise(SIGKILL);
    return inner_->book(std::move(booking));
  }
  // Passed on without counting: only calls to book() move the process towards its kill.
  Task<std::vector<Expense>> bookDueOnServer(std::string language) override {
    return inner_->bookDueOnServer(std::move(language));
  }

 private:
  std::shared_ptr<FixedExpenseRepository> inner_;
  long limit_;
  long booked_ = 0;
};

// Takes the generator by value, so the coroutine frame keeps it alive across the suspension.
Task<void> runOnce(std::shared_ptr<FixedExpenseGenerator> generator, GMainLoop* loop, int* booked) {
  *booked = co_await generator->run();
  g_main_loop_quit(loop);
}

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  using namespace tarvex;
  if (argc < 3) {
    std::cerr << "usage: fixed_expense_generator_process FOLDER NOW [--kill-after N]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::int64_t now = std::stoll(argv[2]);
  // -1 stands for no kill, because 0 is a valid limit that kills at the very first booking.
  long killAfter = -1;
  if (argc >= 5 && std::string(argv[3]) == "--kill-after") killAfter = std::stol(argv[4]);
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder + "/shop.sqlite", nullptr, false});
  std::vector<Override> overrides{
      databaseProvider.overrideWithValue(database),
      desktopNotificationsProvider.overrideWithValue(std::shared_ptr<DesktopNotifications>(std::make_shared<SilentDesktop>())),
      fixedExpenseClockProvider.overrideWithValue(std::shared_ptr<Clock>(std::make_shared<StandingClock>(now)))};
  if (killAfter >= 0) {
    // Wraps a local repository built from the container's own DAO and sync interceptor, so
    // bookings before the kill go to the same database. Without the flag the provider keeps its
    // default.
    overrides.push_back(fixedExpenseRepositoryProvider.overrideWith([killAfter](Ref& ref) {
      return std::shared_ptr<FixedExpenseRepository>(std::make_shared<KillingRepository>(
          std::make_shared<LocalFixedExpenseRepository>(watchDao(ref, &AppDatabase::fixedExpensesDao),
                                                        watchSyncInterceptor(ref)),
          killAfter));
    }));
  }
  // Stays -1 unless the run delivers a count.
  int booked = -1;
  {
    // Declared before the scope, so it is destroyed after it, and the whole block is torn down
    // before the result is printed.
    ProviderContainer container(std::move(overrides));
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    AsyncScope scope;
    scope.spawn(runOnce(container.read(fixedExpenseGeneratorProvider), loop, &booked));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  }
  std::cout << "BOOKED " << booked << std::endl;
  return 0;
}
