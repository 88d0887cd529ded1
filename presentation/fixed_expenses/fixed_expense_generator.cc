// SPDX-License-Identifier: MIT
#include "presentation/fixed_expenses/fixed_expense_generator.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/clock.h"
#include "core/l10n/app_exception.h"
#include "core/platform/desktop_notifications.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "core/utils/stack_trace.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/models/fixed_expense_schedule.h"
#include "repositories/fixed_expenses/fixed_expense_generation.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

namespace tarvex {
namespace {

// Books the fixed expenses that have fallen due and announces each run's bookings in one desktop
// notification. start() does one run and then arms a timer whose ticks spawn further runs in
// scope_. run() is the gate: running_ and waiting_ let one booking pass at a time, in the order
// asked. bookDue() books on this device or asks the server, and either way ends with notification
// lines whose count is the run's result. Coroutines copy alive_ before they wait and test the copy
// afterwards, because the generator itself may be gone by then.
constexpr std::string_view kGeneratorTag = "fixed_expenses";

}  // namespace

std::string fixedExpenseNotificationLine(const std::string& category, double amount) {
  char figures[64];
  // Plain digits without grouping: 12500 gives "12500.00". An amount too long for the buffer is
  // cut at 63 characters instead of running past it.
  std::snprintf(figures, sizeof figures, "%.2f", amount);
  return category + ": $" + figures;
}

FixedExpenseNotificationText fixedExpenseNotificationText(const AppLocalizations& l10n,
                                                          const std::vector<std::string>& lines) {
  FixedExpenseNotificationText text;
  text.title = std::string(l10n.sGastosFijosGenerados());
  // The single line is quoted only when there is exactly one. An empty list would read as zero
  // expenses, but bookDue() returns before notifying in that case.
  text.body = lines.size() == 1 ? l10n.sSeGeneroArg0(lines.front())
                                : l10n.sSeGeneraronArg0GastosFijos(static_cast<int>(lines.size()));
  return text;
}

FixedExpenseGenerator::FixedExpenseGenerator(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// The flag is cleared through the shared pointer, so a suspended run that holds a copy sees it
// after this object is destroyed. Cancelling the timer matters because its callback captures a
// bare `this`.
FixedExpenseGenerator::~FixedExpenseGenerator() {
  *alive_ = false;
  timer_.cancel();
}

Task<void> FixedExpenseGenerator::start() {
  auto first = run();
  co_await std::move(first);
  // Reached only once the first run has ended, so the interval counts from that end. A cancelled
  // run leaves start() by exception before this line, which also keeps timer_ untouched when the
  // generator is gone.
  timer_.cancel();
  // The spawned lambda takes the generator as a parameter instead of capturing it: parameters are
  // copied into the coroutine frame, whereas captures would die with the temporary lambda while
  // the run is still suspended.
  timer_ = deps_.clock->schedule(
      std::chrono::milliseconds(kRunIntervalMs), [this] { scope_.spawn([](FixedExpenseGenerator* self) -> Task<void> {
        auto again = self->run();
        co_await std::move(again);
      }(this)); },
      true);
}

Task<int> FixedExpenseGenerator::run() {
  // Copied before the first suspension; afterwards the member alive_ may no longer exist, but this
  // copy does.
  const std::shared_ptr<bool> alive = alive_;
  if (running_) {
    // One run at a time: this one goes when the runs before it have ended.
    Completer<void> turn;
    waiting_.push_back(turn);
    auto waited = turn.task();
    co_await std::move(waited);
    if (!*alive) throw OperationCancelled();
  }
  // Already true for a run that waited, since the hand-over below never clears it.
  running_ = true;
  int booked = 0;
  // A cancellation is kept and rethrown at the end, so that the next waiting run still gets its
  // turn; leaving at once would keep running_ set and the queue stuck.
  std::exception_ptr cancelled;
  try {
    auto booking = bookDue();
    booked = co_await std::move(booking);
  } catch (const OperationCancelled&) {
    cancelled = std::current_exception();
  }
  // Must come before waiting_ and running_ are touched, as both are members of an object that may
  // have been destroyed during the booking.
  if (!*alive) throw OperationCancelled();
  if (waiting_.empty()) {
    running_ = false;
  } else {
    // running_ stays true during the hand-over. With A running and B and C queued, A's end
    // completes B's turn; a run D asked for before B resumes still finds running_ set and queues
    // behind C. The completer is copied out because pop_front() destroys the queued one.
    Completer<void> next = waiting_.front();
    waiting_.pop_front();
    next.complete();
  }
  if (cancelled) std::rethrow_exception(cancelled);
  co_return booked;
}

Task<int> FixedExpenseGenerator::bookDue() {
  const std::shared_ptr<bool> alive = alive_;
  std::vector<std::string> lines;
  try {
    // Inside the try, so a repository that cannot be obtained is logged and ends the run with 0
    // like any other failure.
    const std::shared_ptr<FixedExpenseRepository> repository = deps_.repository();
    if (deps_.mayGenerate()) {
      auto booking = bookDueHere(repository, alive);
      lines = co_await std::move(booking);
    } else {
      // A client: its server books what is due for the whole shop, once,
      // whichever terminal asks first; this one announces what it booked.
      auto asking = repository->bookDueOnServer(deps_.descriptions()->localeName());
      const std::vector<Expense> booked = co_await std::move(asking);
      if (!*alive) throw OperationCancelled();
      for (const Expense& expense : booked) lines.push_back(fixedExpenseNotificationLine(expense.category, expense.amount));
    }
  } catch (const OperationCancelled&) {
    // This handler has to precede the general one, or a cancellation would be logged as an error
    // and reported as a run that booked nothing.
    throw;
  } catch (...) {
    // A failure ends the run where it happened: the bookings before it stay,
    // unannounced, and the next run goes on from the last date they stored.
    AppLogger::error("FixedExpenseGenerator error: " + errorText(std::current_exception()) + "\n" +
                         captureStackTrace(),
                     kGeneratorTag);
    co_return 0;
  }
  if (lines.empty()) co_return 0;
  // notify() gets its own copy of the lines, and a notification that fails to show is only logged
  // there, so the count below stands either way.
  auto showing = notify(lines);
  co_await std::move(showing);
  AppLogger::info("FixedExpenseGenerator: generated " + std::to_string(lines.size()) + " expenses", kGeneratorTag);
  co_return static_cast<int>(lines.size());
}

Task<std::vector<std::string>> FixedExpenseGenerator::bookDueHere(std::shared_ptr<FixedExpenseRepository> repository,
                                                                  std::shared_ptr<bool> alive) {
  std::vector<std::string> lines;
  auto reading = repository->getActiveFixedExpenses();
  const std::vector<FixedExpense> active = co_await std::move(reading);
  // A read that ends after the generator went (the process closing) books nothing.
  if (!*alive) throw OperationCancelled();
  if (active.empty()) co_return lines;
  // One instant for the whole run: every expense is measured against the same `now`, however long
  // the bookings before it take.
  const DateTime now = DateTime::fromMicroseconds(deps_.clock->nowMicroseconds());
  const std::shared_ptr<const AppLocalizations> descriptions = deps_.descriptions();
  for (const FixedExpense& fixedExpense : active) {
    const std::optional<ScheduleData> schedule = tryParseSchedule(fixedExpense.scheduleData);
    if (!schedule) {
      AppLogger::error("FixedExpenseGenerator: skipping fixed expense " + fixedExpense.id +
                           ", invalid scheduleData: " + fixedExpense.scheduleData,
                       kGeneratorTag);
      // An unreadable schedule costs only its own expense; the others are still booked.
      continue;
    }
    const std::string description = descriptions->expenseRecurrentDescription(fixedExpense.description);
    // One transaction per due instant, with every booking of that instant.
    std::vector<FixedExpenseBooking> bookings = FixedExpensesDao::dueBookings(fixedExpense, *schedule, now, description);
    for (FixedExpenseBooking& booking : bookings) {
      // Bookings are written strictly one after another. An exception here leaves both loops, so
      // the later instants and the remaining expenses wait for the next run, and the lines
      // gathered so far are lost.
      auto writing = repository->book(std::move(booking));
      const FixedExpenseBookingResult result = co_await std::move(writing);
      if (!*alive) throw OperationCancelled();
      // Lines come from what the repository reports as booked, not from what was asked for, so a
      // booking that inserted nothing is not announced.
      for (const Expense& expense : result.booked) lines.push_back(fixedExpenseNotificationLine(expense.category, expense.amount));
    }
  }
  co_return lines;
}

Task<void> FixedExpenseGenerator::notify(std::vector<std::string> lines) {
  try {
    const FixedExpenseNotificationText text = fixedExpenseNotificationText(*deps_.notificationTexts(), lines);
    auto shown = deps_.notifications->notify(DesktopNotification{.id = 0, .title = text.title, .body = text.body});
    co_await std::move(shown);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    AppLogger::warning("Could not show notification: " + errorText(std::current_exception()), kGeneratorTag);
  }
}

const Provider<std::shared_ptr<FixedExpenseGenerator>> fixedExpenseGeneratorProvider(
    [](Ref& ref) {
      // The callbacks run long after this builder, so they hold the container, which must outlive
      // the generator, and read from it at each call. Reading without watching means a change of
      // mode does not rebuild the generator and lose its queue and timer.
      ProviderContainer* container = &ref.container();
      FixedExpenseGenerator::Dependencies deps{
          .repository = [container] { return container->read(fixedExpenseRepositoryProvider); },
          .mayGenerate = [container] { return container->read(fixedExpenseGenerationProvider); },
          // The language the root app follows (the setting, else the system's).
          .descriptions = [] { return std::shared_ptr<const AppLocalizations>(currentL10n()); },
          .notificationTexts = [] { return std::shared_ptr<const AppLocalizations>(currentL10n()); },
          .notifications = ref.read(desktopNotificationsProvider),
          .clock = ref.read(fixedExpenseClockProvider)};
      return std::make_shared<FixedExpenseGenerator>(std::move(deps));
    },
    {.name = "fixedExpenseGeneratorProvider"});

}  // namespace tarvex
