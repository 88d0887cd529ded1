// SPDX-License-Identifier: MIT
#include "core/platform/desktop_notifications.h"

#include <gio/gio.h>

#include <map>

#include "core/async/completion.h"
#include "core/platform/platform_errors.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Shows notifications by calling Notify on the session bus asynchronously, with a ten second
// timeout per call. Both public methods first go through connect(), which opens the bus if no
// connection is held yet, and build their arguments with notifyArguments. show() leaves the reply
// to notifyDone, which logs or reports a failure. notify() waits on a Completer that
// awaitedNotifyDone settles, then stores the id the service returned so that a later notification
// can replace this one.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// The errors of a desktop that simply has no notification service.
bool meansNoService(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED);
}

// Ends a call made by show(), whose caller is no longer waiting, so a failure can only be logged
// or reported. GIO sets error exactly when there is no reply, which is why error is read without a
// null check further down.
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
    // The D-Bus error name has to be read before the strip below, because for an error GIO has no
    // mapping for, the name exists only as a prefix of the message.
    gchar* remote = g_dbus_error_get_remote_error(error);
    const std::string code = remote != nullptr ? remote : "failed";
    g_free(remote);
    g_dbus_error_strip_remote_error(error);
    reportPlatformError(std::make_exception_ptr(PlatformError("desktop notifications", code, error->message)));
  }
  g_error_free(error);
}

// Only the body is escaped; the title goes out as given. The result is a floating variant, which
// g_dbus_connection_call takes over, so callers don't unref it.
GVariant* notifyArguments(const std::string& title, const std::string& body, guint32 replacesId) {
  gchar* escaped = g_markup_escape_text(body.c_str(), -1);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // g_variant_new copies the strings and consumes both builders, so only escaped is left to free.
  // A replacesId of 0 asks for a new notification, and the final -1 leaves the display time to the
  // service.
  GVariant* args = g_variant_new("(susssasa{sv}i)", kNotificationAppName, replacesId, "", title.c_str(), escaped,
                                 &actions, &hints, -1);
  g_free(escaped);
  return args;
}

void sendNotify(GDBusConnection* connection, const std::string& title, const std::string& body) {
  g_dbus_connection_call(connection, kService, kPath, kService, "Notify", notifyArguments(title, body, 0),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, notifyDone, nullptr);
}

// The answer of an awaited Notify: the service's id of the notification.
struct NotifyAnswer {
  Completer<guint32> done;
};

void awaitedNotifyDone(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes over the NotifyAnswer that notify() allocated, so it is freed on the success and the
  // failure path alike.
  std::unique_ptr<NotifyAnswer> answer(static_cast<NotifyAnswer*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) {
    guint32 shownId = 0;
    g_variant_get(reply, "(u)", &shownId);
    g_variant_unref(reply);
    answer->done.complete(shownId);
    return;
  }
  gchar* remote = g_dbus_error_get_remote_error(error);
  // A missing service is an error here, under the code "unavailable", whereas show() merely logs
  // it.
  const std::string code = meansNoService(error) ? "unavailable" : (remote != nullptr ? remote : "failed");
  g_free(remote);
  g_dbus_error_strip_remote_error(error);
  answer->done.fail(std::make_exception_ptr(PlatformError("desktop notifications", code, error->message)));
  g_error_free(error);
}

class BusNotifications final : public DesktopNotifications {
 public:
  // Takes its own reference, which the destructor drops. A null connection puts off opening the
  // bus until connect().
  explicit BusNotifications(GDBusConnection* connection)
      : connection_(connection != nullptr ? G_DBUS_CONNECTION(g_object_ref(connection)) : nullptr) {}
  ~BusNotifications() override {
    if (connection_ != nullptr) g_object_unref(connection_);
  }

  void show(const std::string& title, const std::string& body) override {
    std::string missing;
    if (!connect(missing)) {
      AppLogger::info("Desktop notification not shown: no session bus (" + missing + ")");
      return;
    }
    sendNotify(connection_, title, body);
  }

  Task<void> notify(DesktopNotification notification) override {
    std::string missing;
    if (!connect(missing)) throw PlatformError("desktop notifications", "unavailable", "no session bus: " + missing);
    // The service names its notifications itself; ours are replaced through
    // the id it gave the last one shown under the same id of ours.
    auto known = shownIds_.find(notification.id);
    // For example, the first notification with id 7 sends 0; if the service answers 42, the next
    // one with id 7 sends 42 and takes its place.
    const guint32 replaces = known != shownIds_.end() ? known->second : 0;
    auto* answer = new NotifyAnswer();
    // The task is taken before the call starts, since from then on the answer belongs to
    // awaitedNotifyDone, which deletes it.
    Task<guint32> accepted = answer->done.task();
    g_dbus_connection_call(connection_, kService, kPath, kService, "Notify",
                           notifyArguments(notification.title, notification.body, replaces), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, awaitedNotifyDone, answer);
    const guint32 shownId = co_await std::move(accepted);
    // Reached only when the service accepted the notification; a failure throws at the co_await
    // and leaves the earlier id in the map.
    shownIds_[notification.id] = shownId;
  }

 private:
  // Blocks while the bus is opened. A failure fills missing and leaves connection_ null, so the
  // next notification tries again.
  bool connect(std::string& missing) {
    if (connection_ != nullptr) return true;
    GError* error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection_ != nullptr) return true;
    missing = error->message;
    g_error_free(error);
    return false;
  }

  GDBusConnection* connection_;
  std::map<std::uint32_t, guint32> shownIds_;
};

}  // namespace

std::shared_ptr<DesktopNotifications> sessionBusNotifications() { return std::make_shared<BusNotifications>(nullptr); }

std::shared_ptr<DesktopNotifications> busNotificationsOver(GDBusConnection* connection) {
  return std::make_shared<BusNotifications>(connection);
}

const Provider<std::shared_ptr<DesktopNotifications>> desktopNotificationsProvider(
    [](Ref&) { return sessionBusNotifications(); }, {.name = "desktopNotificationsProvider"});

}  // namespace tarvex
