// SPDX-License-Identifier: MIT
#include "presentation/notifications/notification_notifier.h"

namespace tarvex {

struct NotificationNotifier::Reset {};

NotificationNotifier::NotificationNotifier() : Notifier(std::nullopt) {}
NotificationNotifier::~NotificationNotifier() = default;

void NotificationNotifier::notify(const AppException& exception) {
  publish(AppNotification{exception, exception.wrappedError(), std::nullopt});
}

void NotificationNotifier::notifyError(std::exception_ptr error, StackTrace stackTrace) {
  publish(AppNotification{AppException::unknown(error), error, std::move(stackTrace)});
}

void NotificationNotifier::notifyCaught(std::exception_ptr error, StackTrace stackTrace) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException& exception) {
    notify(exception);
  } catch (...) {
    notifyError(error, std::move(stackTrace));
  }
}

void NotificationNotifier::publish(AppNotification notification) { setState(std::move(notification)); }

const NotifierProvider<NotificationNotifier> notificationProvider{
    [](Ref&) { return std::make_shared<NotificationNotifier>(); }, {.autoDispose = true}};

}  // namespace tarvex
