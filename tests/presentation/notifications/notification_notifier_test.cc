// SPDX-License-Identifier: MIT
#include "presentation/notifications/notification_notifier.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Tests a notifier whose state holds a notification only briefly: notify publishes it to the
// listeners, and a reset queued on the GLib main loop sets the state back to none. The fixture
// records each published value as a Seen, with the error reduced to its text so that it can be
// compared, and counts the empty values apart. Nothing is reset until the loop turns, so the tests
// check the state first and run the loop afterwards.
struct Seen {
  AppException exception;
  bool hasError;
  std::string errorText;
  StackTrace stackTrace;
};

class NotificationNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    subscription = notifier.stream().listen([this](const std::optional<AppNotification>& value) {
      if (value) seen.push_back(Seen{value->exception, value->error != nullptr, errorText(value->error), value->stackTrace});
      else ++nones;
    });
    // Listening already delivered the current, empty state once. Without this the count of resets
    // would start at 1.
    nones = 0;  // the replayed initial state
  }

  NotificationNotifier notifier;
  // Members are destroyed in reverse order, so the subscription goes before the notifier it
  // listens to.
  Subscription subscription;
  std::vector<Seen> seen;
  int nones = 0;
};

TEST_F(NotificationNotifierTest, ThePublicationLastsUntilTheCurrentWorkEndsBeforeAnyTimerRuns) {
  // A timer already due when the notification is published.
  struct Probe {
    NotificationNotifier* notifier;
    bool ran = false;
    bool noneWhenRun = false;
  } probe{&notifier};
  g_timeout_add(
      0,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Probe*>(data);
        p->ran = true;
        p->noneWhenRun = !p->notifier->state().has_value();
        // The source fires once and is gone, so it does not come back for the probe, which lives
        // on this test's stack.
        return G_SOURCE_REMOVE;
      },
      &probe);
  notifier.notify(AppException::unauthorized());
  notifier.notify(AppException::unauthorized());  // the same again is a new value
  EXPECT_TRUE(notifier.state().has_value());
  EXPECT_EQ(seen.size(), 2u);

  testing::runUntil([&] { return !notifier.state().has_value(); }, 1s, "state back to none");
  // Two notifications, yet only one return to none: the second does not bring a reset of its own.
  EXPECT_EQ(nones, 1);
  testing::runUntil([&] { return probe.ran; }, 1s, "the timer");
  EXPECT_TRUE(probe.noneWhenRun);
}

TEST_F(NotificationNotifierTest, CaughtErrorsAreRoutedByKind) {
  const auto plain = std::make_exception_ptr(std::logic_error("Bad state: empty cart"));
  // An AppException is published as itself, and the trace passed along is dropped. Any other
  // exception is wrapped as unknown and keeps its error and trace, as the next call shows.
  notifier.notifyCaught(std::make_exception_ptr(AppException::noOpenWorkingTurn()), "dropped trace");
  notifier.notifyCaught(plain, "#0 checkout");
  notifier.notify(AppException::unknown(std::string("only a text")));
  notifier.notify(AppException::unknown(plain));

  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].exception, AppException::noOpenWorkingTurn());
  EXPECT_FALSE(seen[0].hasError);
  EXPECT_EQ(seen[0].stackTrace, std::nullopt);

  EXPECT_EQ(seen[1].exception.kind(), AppExceptionKind::unknown);
  EXPECT_EQ(seen[1].exception.message(), AppException::unknown().message());
  EXPECT_EQ(seen[1].errorText, "Bad state: empty cart");
  EXPECT_EQ(seen[1].stackTrace, StackTrace("#0 checkout"));

  EXPECT_FALSE(seen[2].hasError);  // a wrapped text gives no report actions
  EXPECT_TRUE(seen[3].hasError);
  EXPECT_EQ(seen[3].stackTrace, std::nullopt);
}

TEST(NotificationNotifierLifetime, ANotifierGoneBeforeItsResetLeavesNothingBehind) {
  // Clears whatever earlier tests left on the default context, so that the pending checks below
  // see this notifier's reset alone.
  testing::drainPending();
  {
    NotificationNotifier notifier;
    notifier.notify(AppException::noStock());
    EXPECT_TRUE(g_main_context_pending(nullptr)) << "the reset waits on the loop";
  }
  // Its reset went with it: nothing is left to run into the dead notifier.
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

}  // namespace
}  // namespace tarvex
