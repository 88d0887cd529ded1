// SPDX-License-Identifier: MIT
#include "presentation/notifications/notification_notifier.h"

#include <glib.h>

#include "core/async/main_context.h"
#include "presentation/errors/friendly_error_message.h"

namespace tarvex {

// The pending return to none: one high-priority idle on the main context,
// which runs once the current main-loop work has ended and before any timer
// or frame. The notifier's destruction removes it.
struct NotificationNotifier::Reset {
  explicit Reset(NotificationNotifier* owner) : owner(owner) {}
  ~Reset() {
    if (sourceId != 0) g_source_remove(sourceId);
  }
  NotificationNotifier* owner;
  guint sourceId = 0;
};

NotificationNotifier::NotificationNotifier() : Notifier(std::nullopt), reset_(std::make_shared<Reset>(this)) {}
NotificationNotifier::~NotificationNotifier() = default;

void NotificationNotifier::notify(const AppException& exception) {
  publish(AppNotification{exception, exception.wrappedError(), std::nullopt});
}

void NotificationNotifier::notifyError(std::exception_ptr error, StackTrace stackTrace) {
  publish(AppNotification{AppException::unknown(error), error, std::move(stackTrace)});
}

void NotificationNotifier::notifyCaught(std::exception_ptr error, StackTrace stackTrace) {
  if (const std::optional<AppException> shown = shownAppException(error)) {
    notify(*shown);
  } else {
    notifyError(error, std::move(stackTrace));
  }
}

void NotificationNotifier::publish(AppNotification notification) {
  // AppNotification has no equality, so every publication reaches the
  // listeners as a new value, the same exception again included.
  setState(std::move(notification));
  if (reset_->sourceId != 0) return;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* reset = static_cast<Reset*>(data);
        reset->sourceId = 0;
        reset->owner->setState(std::nullopt);
        return G_SOURCE_REMOVE;
      },
      reset_.get(), nullptr);
  reset_->sourceId = g_source_attach(source, mainContext());
  g_source_unref(source);
}

const NotifierProvider<NotificationNotifier> notificationProvider{
    [](Ref&) { return std::make_shared<NotificationNotifier>(); }, {.autoDispose = true}};

}  // namespace tarvex
