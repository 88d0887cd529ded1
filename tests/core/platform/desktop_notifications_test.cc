// SPDX-License-Identifier: MIT
#include "core/platform/desktop_notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "core/platform/platform_errors.h"
#include "support/fake_notification_service.h"
#include "support/log_capture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

// Sends notifications over a private client connection to a fake service and checks what arrives
// or how a failure is reported. show returns before the outcome is known, so each test pumps the
// main loop until the expected effect is visible. A missing service must leave only a log line,
// while a refusal by a present service must reach the platform error handler.
TEST(DesktopNotifications, TheServiceGetsOurNameAndTheBodyAsEscapedMarkup) {
  testing::FakeNotificationService bus(/*withService=*/true);
  busNotificationsOver(bus.client())->show("Comanda lista", "Mesa 5 <terraza> & barra");
  testing::runUntil([&] { return !bus.received.empty(); }, std::chrono::seconds(5), "no notification arrived");
  EXPECT_EQ(bus.received.front().appName, "Tarvex POS");
  EXPECT_EQ(bus.received.front().summary, "Comanda lista");
  EXPECT_EQ(bus.received.front().body, "Mesa 5 &lt;terraza&gt; &amp; barra");
}

TEST(DesktopNotifications, NoServiceIsLoggedSoftlyAndARefusalIsAPlatformError) {
  struct Case {
    bool withService;
    const char* title;
    bool platformError;
  };
  // The same text goes out in the first case with no service on the bus; in the second the service
  // is there and the title refuse is the one it turns down.
  for (const Case c : {Case{false, "Comanda lista", false}, Case{true, "refuse", true}}) {
    SCOPED_TRACE(c.title);
    testing::FakeNotificationService bus(c.withService);
    testing::LogCapture log;
    int reported = 0;
    PlatformErrorHandler previous = setPlatformErrorHandler([&](std::exception_ptr) { ++reported; });
    busNotificationsOver(bus.client())->show(c.title, "");
    if (c.platformError) {
      testing::runUntil([&] { return reported == 1; }, std::chrono::seconds(5), "the refusal was not reported");
    } else {
      testing::runUntil([&] { return log.contains("Desktop notification not shown: no notification service"); },
                        std::chrono::seconds(5), "the missing service was not logged");
      // Looked at only once the log line is there, when the failure has been dealt with.
      EXPECT_EQ(reported, 0);
    }
    // The handler refers to this round's reported, so the previous one must be back before that
    // variable goes.
    setPlatformErrorHandler(std::move(previous));
  }
}

}  // namespace
}  // namespace tarvex
