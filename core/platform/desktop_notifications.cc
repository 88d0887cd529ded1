// SPDX-License-Identifier: MIT
#include "core/platform/desktop_notifications.h"

#include <gio/gio.h>

#include "core/platform/platform_errors.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// The errors of a desktop that simply has no notification service.
bool meansNoService(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED);
}

void notifyDone(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return;
  }
  if (meansNoService(error)) {
    AppLogger::info(std::string("Desktop notification not shown: no notification service (") + error->message + ")");
  } else {
    gchar* remote = g_dbus_error_get_remote_error(error);
    const std::string code = remote != nullptr ? remote : "failed";
    g_free(remote);
    g_dbus_error_strip_remote_error(error);
    reportPlatformError(std::make_exception_ptr(PlatformError("desktop notifications", code, error->message)));
  }
  g_error_free(error);
}

void sendNotify(GDBusConnection* connection, const std::string& title, const std::string& body) {
  gchar* escaped = g_markup_escape_text(body.c_str(), -1);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  GVariant* args = g_variant_new("(susssasa{sv}i)", kNotificationAppName, 0u, "", title.c_str(), escaped, &actions,
                                 &hints, -1);
  g_free(escaped);
  g_dbus_connection_call(connection, kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, notifyDone, nullptr);
}

class BusNotifications final : public DesktopNotifications {
 public:
  explicit BusNotifications(GDBusConnection* connection)
      : connection_(connection != nullptr ? G_DBUS_CONNECTION(g_object_ref(connection)) : nullptr) {}
  ~BusNotifications() override {
    if (connection_ != nullptr) g_object_unref(connection_);
  }

  void show(const std::string& title, const std::string& body) override {
    if (connection_ == nullptr) {
      GError* error = nullptr;
      connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
      if (connection_ == nullptr) {
        AppLogger::info(std::string("Desktop notification not shown: no session bus (") + error->message + ")");
        g_error_free(error);
        return;
      }
    }
    sendNotify(connection_, title, body);
  }

 private:
  GDBusConnection* connection_;
};

}  // namespace

std::shared_ptr<DesktopNotifications> sessionBusNotifications() { return std::make_shared<BusNotifications>(nullptr); }

std::shared_ptr<DesktopNotifications> busNotificationsOver(GDBusConnection* connection) {
  return std::make_shared<BusNotifications>(connection);
}

const Provider<std::shared_ptr<DesktopNotifications>> desktopNotificationsProvider(
    [](Ref&) { return sessionBusNotifications(); }, {.name = "desktopNotificationsProvider"});

}  // namespace tarvex
