// SPDX-License-Identifier: MIT
#pragma once
// The service that turns the active fixed expenses into dated expenses when
// they fall due: a run at the first frame, then one every hour, on every
// device. The device that owns the data (a server or a device on its own)
// books itself; a client asks its server to book what is due for the shop
// (fixedExpenseGenerationProvider), and the server decides. Runs are
// serialised, and each due instant is booked in one transaction that moves
// the last generated date with it under a name-based expense id inserted only
// when absent, so a run that stops half-way, a second run, a second process
// or a second terminal books nothing twice.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/completion.h"
#include "core/providers/provider.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/l10n/app_localizations.h"
#include "core/streams/subscription.h"
#include "data/types/date_time.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"  // fixedExpenseClockProvider

namespace tarvex {

class Clock;
class DesktopNotifications;
class FixedExpenseRepository;

/// "Alquiler: $1850.00": the category, ": $" and the amount with two decimals.
std::string fixedExpenseNotificationLine(const std::string& category, double amount);
/// The notification's title and body for the lines of one run (one line:
/// "Se generó: <line>"; more: "Se generaron <n> gastos fijos").
struct FixedExpenseNotificationText {
  std::string title;
  std::string body;
};
FixedExpenseNotificationText fixedExpenseNotificationText(const AppLocalizations& l10n,
                                                          const std::vector<std::string>& lines);

/// @brief The fixed-expense generator; lives for the life of the process.
class FixedExpenseGenerator {
 public:
  struct Dependencies {
    /// Read at the start of every run: a change of mode takes effect at the next one.
    std::function<std::shared_ptr<FixedExpenseRepository>()> repository;
    /// Whether this device books itself, else asks its server; asked at the
    /// start of every run.
    std::function<bool()> mayGenerate;
    /// The catalogue of the booked expenses' descriptions (the language setting).
    std::function<std::shared_ptr<const AppLocalizations>()> descriptions;
    /// The catalogue of the notification (the current language).
    std::function<std::shared_ptr<const AppLocalizations>()> notificationTexts;
    std::shared_ptr<DesktopNotifications> notifications;
    std::shared_ptr<Clock> clock;
  };

  static constexpr std::int64_t kRunIntervalMs = 3600 * 1000;

  explicit FixedExpenseGenerator(Dependencies dependencies);
  ~FixedExpenseGenerator();

  /// The first run, then the hourly timer (replacing any earlier one).
  Task<void> start();
  /// One booking run; never fails (failures are logged). A run asked for
  /// while one is going waits for it and then runs, one after another. The
  /// number of expenses booked and announced; 0 for a run that failed, whose
  /// bookings before the failure stay without a notification.
  Task<int> run();
  /// The runs started by the timer.
  AsyncScope& scope() { return scope_; }

 private:
  Task<int> bookDue();
  /// The due instants booked on this device's own database; the notification lines.
  /// Ends with OperationCancelled when the generator goes while it waits (`alive`).
  Task<std::vector<std::string>> bookDueHere(std::shared_ptr<FixedExpenseRepository> repository,
                                             std::shared_ptr<bool> alive);
  Task<void> notify(std::vector<std::string> lines);

  Dependencies deps_;
  bool running_ = false;
  std::deque<Completer<void>> waiting_;
  // False once the generator is gone: a run whose turn comes after that (the
  // queue's hand-over resumes it later, from the main loop) stops at once.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription timer_;
  AsyncScope scope_;
};

/// One generator for the life of the container (never disposed).
extern const Provider<std::shared_ptr<FixedExpenseGenerator>> fixedExpenseGeneratorProvider;

}  // namespace tarvex
