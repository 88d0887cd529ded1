// SPDX-License-Identifier: MIT
#pragma once
// Desktop notifications (the bubbles of the desktop's notification service,
// org.freedesktop.Notifications on the session bus).
//
// A desktop without a notification service, or without a session bus, is no
// failure: the notification is not shown and a line is logged. Any other
// failure of the service goes to reportPlatformError.
#include <cstdint>
#include <memory>
#include <string>

#include "core/async/task.h"
#include "core/providers/provider.h"

typedef struct _GDBusConnection GDBusConnection;

namespace tarvex {

inline constexpr const char* kNotificationAppName = "Tarvex POS";

/// One notification that the caller names by an id of its own: a later one
/// under the same id replaces it on the desktop.
struct DesktopNotification {
  std::uint32_t id = 0;
  std::string title;
  std::string body;  ///< plain text; escaped for the service's markup
};

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  /// Shows one notification; returns at once. `body` is plain text (the
  /// service reads markup, so it is escaped). Main thread only.
  virtual void show(const std::string& title, const std::string& body) = 0;
  /// Shows the notification, replacing the one shown under its id before;
  /// completes once the service has accepted it. Main thread only.
  /// @throw PlatformError when there is no session bus or no notification
  /// service, or the service refuses it
  virtual Task<void> notify(DesktopNotification notification) = 0;
};

/// Over the session bus, connected at the first notification.
std::shared_ptr<DesktopNotifications> sessionBusNotifications();
/// Over `connection` (a private bus in tests); the object holds a reference.
std::shared_ptr<DesktopNotifications> busNotificationsOver(GDBusConnection* connection);

/// The process's notifications; tests override it.
extern const Provider<std::shared_ptr<DesktopNotifications>> desktopNotificationsProvider;

}  // namespace tarvex
