// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <optional>

#include "core/l10n/app_exception.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "presentation/errors/app_error_reporter.h"

namespace tarvex {

/// One error to show: the exception whose message the user reads, and the
/// error behind it with its stack trace, when known (the report actions need
/// one).
struct AppNotification {
  AppException exception;
  std::exception_ptr error;
  StackTrace stackTrace;
};

/// @brief The app-wide road of errors to the screen: each publication is one
/// new state, set back to none once the current main-loop work has ended.
/// Listeners act on the value they are handed.
class NotificationNotifier : public Notifier<std::optional<AppNotification>> {
 public:
  NotificationNotifier();
  ~NotificationNotifier() override;

  void notify(const AppException& exception);
  void notifyError(std::exception_ptr error, StackTrace stackTrace);
  /// An AppException or a Refusal goes to notify as the user is shown it
  /// (shownAppException; its stack trace dropped), anything else to notifyError.
  void notifyCaught(std::exception_ptr error, StackTrace stackTrace);

 private:
  void publish(AppNotification notification);
  struct Reset;
  std::shared_ptr<Reset> reset_;
};

extern const NotifierProvider<NotificationNotifier> notificationProvider;

}  // namespace tarvex
