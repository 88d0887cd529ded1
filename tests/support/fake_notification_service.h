// SPDX-License-Identifier: MIT
#pragma once
// A private session bus with a desktop notification service of the test's
// own (org.freedesktop.Notifications), which records every Notify call with
// its arguments. A notification titled "refuse" is refused.
#include <gio/gio.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/main_loop_runner.h"

namespace tarvex::testing {

// Runs a private message bus and, unless told otherwise, a notification service on it, so that
// notifications sent by the code under test can be inspected. Two separate connections are used:
// client_ for the sender and service_ for the object that answers Notify. The handler is
// dispatched by the main loop, not by the sending call, so a test has to let the loop run, for
// example through sync(), before it looks at the recorded notifications.
struct ReceivedNotification {
  std::string appName;
  std::uint32_t replacesId = 0;
  std::string icon;
  std::string summary;
  std::string body;
  std::int32_t timeout = 0;
};

class FakeNotificationService {
 public:
  explicit FakeNotificationService(bool withService = true) {
    // Copied before the bus starts, because g_test_dbus_up overwrites this variable with the
    // private bus's address.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = address;
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    client_ = connect();
    // Without the service, service_ stays null and the notification name has no owner on the bus,
    // which lets a test cover a desktop that has none.
    if (!withService) return;
    service_ = connect();
    static constexpr const char* kXml = R"(<node>
      <interface name="org.freedesktop.Notifications">
        <method name="Notify">
          <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
          <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
          <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
        </method>
      </interface>
    </node>)";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer data) {
          auto* self = static_cast<FakeNotificationService*>(data);
          const gchar* app = nullptr;
          guint32 replaces = 0;
          const gchar* icon = nullptr;
          const gchar* summary = nullptr;
          const gchar* body = nullptr;
          gint32 timeout = 0;
          // The "&s" formats lend pointers into `parameters`, valid only while it lives; the
          // record below copies them into strings. The two null pointers skip the actions array
          // and the hints dictionary.
          g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr,
                        &timeout);
          self->received.push_back(ReceivedNotification{app, replaces, icon, summary, body, timeout});
          // The call is already recorded at this point, so a refused notification shows up in
          // `received` too, but it uses up no id.
          if (std::string(summary) == "refuse") {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
          } else {
            // Ids count accepted calls from 1: accepted, refused, accepted gives 1, an error, 2. A
            // call that names an id to replace still gets a new one.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++self->lastId));
          }
        },
        nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a caller that finds the name's
    // owner also finds the object. `this` is handed over as a raw pointer for the handler to use.
    g_dbus_connection_register_object(service_, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    // The registration keeps its own reference to the interface description, so the parsed tree
    // can be released here.
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(
        service_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (owned != nullptr) g_variant_unref(owned);
  }
  ~FakeNotificationService() {
    // Every answer still on its way is read and handed over before the bus goes.
    GVariant* pong = g_dbus_connection_call_sync(client_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (pong != nullptr) g_variant_unref(pong);
    // Runs the callbacks that are ready while both connections and this object, which the Notify
    // handler writes to, still exist.
    drainPending();
    if (service_ != nullptr) g_object_unref(service_);
    g_object_unref(client_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
    // Has to follow g_test_dbus_down, which unsets the variable. If it was not set at the start,
    // it is left unset.
    if (saved_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
  }
  // A copy would release the same connections and bus twice, and the registered handler would
  // still point at the first object.
  FakeNotificationService(const FakeNotificationService&) = delete;
  FakeNotificationService& operator=(const FakeNotificationService&) = delete;

  /// The connection the code under test sends over.
  GDBusConnection* client() const { return client_; }
  /// A round trip to the bus: every call sent before it has been answered.
  void sync() {
    // Messages reach a connection in order, so when the service's own connection gets this reply,
    // the Notify calls the bus forwarded to it earlier have arrived as well. Draining the loop
    // then runs their handlers.
    GVariant* pong = g_dbus_connection_call_sync(service_ != nullptr ? service_ : client_, "org.freedesktop.DBus",
                                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping", nullptr,
                                                 nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (pong != nullptr) g_variant_unref(pong);
    drainPending();
  }

  std::vector<ReceivedNotification> received;
  std::uint32_t lastId = 0;

 private:
  // Opens a new connection on each call instead of the process-wide shared one, so client and
  // service are distinct peers on the bus. The caller owns the reference, which the destructor
  // releases.
  GDBusConnection* connect() {
    return g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  std::optional<std::string> saved_;
  GTestDBus* bus_ = nullptr;
  GDBusConnection* client_ = nullptr;
  // Null when built without the service; sync() and the destructor check for that.
  GDBusConnection* service_ = nullptr;
};

}  // namespace tarvex::testing
