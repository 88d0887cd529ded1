// SPDX-License-Identifier: MIT
#pragma once
// Desktop notifications (the bubbles of the desktop's notification service,
// org.freedesktop.Notifications on the session bus).
//
// A desktop without a notification service, or without a session bus, is no
// failure: the notification is not shown and a line is logged. Any other
// failure of the service goes to reportPlatformError.
#include <memory>
#include <string>

#include "core/providers/provider.h"

typedef struct _GDBusConnection GDBusConnection;

namespace tarvex {

inline constexpr const char* kNotificationAppName = "Tarvex POS";

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  /// Shows one notification; returns at once. `body` is plain text (the
  /// service reads markup, so it is escaped). Main thread only.
  virtual void show(const std::string& title, const std::string& body) = 0;
};

/// Over the session bus, connected at the first notification.
std::shared_ptr<DesktopNotifications> sessionBusNotifications();
/// Over `connection` (a private bus in tests); the object holds a reference.
std::shared_ptr<DesktopNotifications> busNotificationsOver(GDBusConnection* connection);

/// The process's notifications; tests override it.
extern const Provider<std::shared_ptr<DesktopNotifications>> desktopNotificationsProvider;

}  // namespace tarvex
