// SPDX-License-Identifier: MIT
#include "core/platform/desktop_notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/platform/platform_errors.h"
#include "support/log_capture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

constexpr const char* kNotificationsXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

struct Received {
  std::string appName;
  std::string summary;
  std::string body;
};

// A private session bus; optionally a notification service of our own on it,
// which refuses a notification titled "refuse".
class NotificationBus {
 public:
  explicit NotificationBus(bool withService) {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = address;
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    client_ = connect();
    if (!withService) return;
    service_ = connect();
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kNotificationsXml, nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer data) {
          const gchar* app = nullptr;
          guint32 replaces = 0;
          const gchar* icon = nullptr;
          const gchar* summary = nullptr;
          const gchar* body = nullptr;
          g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr,
                        nullptr, nullptr);
          static_cast<NotificationBus*>(data)->received = Received{app, summary, body};
          if (std::string(summary) == "refuse")
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
          else
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
        },
        nullptr, nullptr, {}};
    g_dbus_connection_register_object(service_, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(
        service_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (owned != nullptr) g_variant_unref(owned);
  }
  ~NotificationBus() {
    // Every answer still on its way is read and handed over before the bus goes.
    GVariant* pong = g_dbus_connection_call_sync(client_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (pong != nullptr) g_variant_unref(pong);
    testing::drainPending();
    if (service_ != nullptr) g_object_unref(service_);
    g_object_unref(client_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
    if (saved_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
  }
  GDBusConnection* client() const { return client_; }
  std::optional<Received> received;

 private:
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
  GDBusConnection* service_ = nullptr;
};

TEST(DesktopNotifications, TheServiceGetsOurNameAndTheBodyAsEscapedMarkup) {
  NotificationBus bus(/*withService=*/true);
  busNotificationsOver(bus.client())->show("Comanda lista", "Mesa 5 <terraza> & barra");
  testing::runUntil([&] { return bus.received.has_value(); }, std::chrono::seconds(5), "no notification arrived");
  EXPECT_EQ(bus.received->appName, "Tarvex POS");
  EXPECT_EQ(bus.received->summary, "Comanda lista");
  EXPECT_EQ(bus.received->body, "Mesa 5 &lt;terraza&gt; &amp; barra");
}

TEST(DesktopNotifications, NoServiceIsLoggedSoftlyAndARefusalIsAPlatformError) {
  struct Case {
    bool withService;
    const char* title;
    bool platformError;
  };
  for (const Case c : {Case{false, "Comanda lista", false}, Case{true, "refuse", true}}) {
    SCOPED_TRACE(c.title);
    NotificationBus bus(c.withService);
    testing::LogCapture log;
    int reported = 0;
    PlatformErrorHandler previous = setPlatformErrorHandler([&](std::exception_ptr) { ++reported; });
    busNotificationsOver(bus.client())->show(c.title, "");
    if (c.platformError) {
      testing::runUntil([&] { return reported == 1; }, std::chrono::seconds(5), "the refusal was not reported");
    } else {
      testing::runUntil([&] { return log.contains("Desktop notification not shown: no notification service"); },
                        std::chrono::seconds(5), "the missing service was not logged");
      EXPECT_EQ(reported, 0);
    }
    setPlatformErrorHandler(std::move(previous));
  }
}

}  // namespace
}  // namespace tarvex
