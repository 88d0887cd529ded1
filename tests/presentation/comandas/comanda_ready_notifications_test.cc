// SPDX-License-Identifier: MIT
#include "presentation/comandas/comanda_ready_notifications.h"

#include <gtest/gtest.h>

#include "comandas_fixture.h"
#include "support/database_rows.h"
#include "support/fake_notification_service.h"

namespace tarvex {
namespace {

using testing::ComandasFixture;
using testing::FakeNotificationService;

// Follows an order from the database to a desktop notification. The watcher goes through each new
// list of orders, announces those that have become ready, and emits how many lists it has handled
// since it started. The tests use that count as their clock: sign in, start watching, wait for the
// first list, change an order, wait for the next. What reached the notification service is then
// read from the fake bus. Orders in the first list count as known and are not announced.
TEST(ComandaReadyNotification, IdsAndTexts) {
  // Each step multiplies by 31 and adds the next unit: (97 × 31 + 98) × 31 + 99 = 96354.
  EXPECT_EQ(comandaNotificationIdFor("abc"), 96354u);
  EXPECT_EQ(comandaNotificationIdFor(""), 0u);
  // Counted in UTF-16 code units: "é" is one unit (233), not two bytes.
  EXPECT_EQ(comandaNotificationIdFor("é"), 233u);
  // Long ids stay within 31 bits.
  EXPECT_LT(comandaNotificationIdFor("0b9f4c3e-7a1d-4f5e-9c2b-8d6e5f4a3b2c"), 0x80000000u);
  auto l10n = lookupAppLocalizations(Locale("en"));
  EXPECT_EQ(comandaReadyNotificationBody("Cocina", 1, *l10n), "Area: Cocina · 1 item · Go pick it up");
  EXPECT_EQ(comandaReadyNotificationBody("Barra", 3, *l10n), "Area: Barra · 3 items · Go pick it up");
}

// The watcher over a real database, with the desktop's notification service
// on a private bus.
class ReadyWatcherTest : public ::testing::Test {
 protected:
  // The override captures `this` and uses the bus, so the bus must outlive the fixture. Members
  // are built in declaration order and destroyed in reverse: keep `bus` declared before `fixture`.
  ReadyWatcherTest()
      : fixture({desktopNotificationsProvider.overrideWith(
            [this](Ref&) { return busNotificationsOver(bus.client()); })}) {}
  // Call it after signing in, when the test counts lists: the first list handled is the one that
  // marks ready orders as known.
  void startWatching() {
    watched = fixture.container->listen(comandaReadyNotificationWatcherProvider,
                                        [this](const AsyncValue<int>& v) { last = v; });
  }
  /// Until the watcher has handled `lists` lists since it started.
  void waitHandled(int lists, const std::string& what) {
    // At least, not exactly: the count may already have moved past the awaited list when it is
    // polled. The bus is synchronised only afterwards, because the tests read bus.received
    // straight away.
    testing::runUntil([&] { return last.hasValue() && last.value() >= lists; }, testing::kDefaultTimeout, what);
    bus.sync();
  }

  FakeNotificationService bus;
  ComandasFixture fixture;
  // Declared before `watched`, whose callback writes to it, so it is destroyed after the
  // subscription.
  AsyncValue<int> last;
  Subscription watched;
};

TEST_F(ReadyWatcherTest, AnOrderThatBecomesReadyIsAnnouncedOnce) {
  const std::string early = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::listo);
  const std::string order =
      fixture.addComanda("kitchen", {"burger", "fries"}, ComandaStatus::enPreparacion, {.turnNumber = 7});
  // Sets the language of the notification texts; the area name "Cocina" is data and stays as
  // stored.
  fixture.useLanguage("en");
  fixture.signIn("ana", UserRole::cashier);
  startWatching();
  waitHandled(1, "the first list");
  EXPECT_TRUE(bus.received.empty()) << "orders ready at sign-in are known already";

  fixture.setStatus(order, ComandaStatus::listo);
  waitHandled(2, "the order became ready");
  ASSERT_EQ(bus.received.size(), 1u);
  EXPECT_EQ(bus.received[0].appName, "Tarvex POS");
  // 0 asks the service for a new notification instead of replacing an existing one.
  EXPECT_EQ(bus.received[0].replacesId, 0u);
  EXPECT_EQ(bus.received[0].summary, "Order #7 ready");
  EXPECT_EQ(bus.received[0].body, "Area: Cocina · 2 items · Go pick it up");
  (void)early;

  // The same list again (another order changes) announces nothing new.
  const std::string other = fixture.addComanda("bar", {"cola"}, ComandaStatus::pendiente);
  waitHandled(3, "another change");
  EXPECT_EQ(bus.received.size(), 1u);
  (void)other;
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

using testing::runUntilComplete;

TEST_F(ReadyWatcherTest, OrdersReadyTogetherComeInQueueOrderAndNamesAreEscaped) {
  fixture.useLanguage("en");
  runUntilComplete(fixture.database->areas().insert(
      AreasCompanion::insert("Bar <b>&</b>", {.id = std::string("terrace")})));
  const std::string first = fixture.addComanda("terrace", {"cola"}, ComandaStatus::enPreparacion,
                                               {.id = std::string("abcdefgh-1"), .priority = 0});
  ComandasCompanion noNumber;
  // Stores an empty turn number, so the summary has to fall back to the id: "abcdefgh-1" gives
  // "ABCDEF".
  noNumber.turnNumber = std::optional<std::int64_t>();
  runUntilComplete(fixture.database->comandas().update(noNumber, "id = ?", {first}));
  const std::string second = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::enPreparacion,
                                                {.priority = 1, .turnNumber = 9});
  fixture.signIn("ana", UserRole::cashier);
  startWatching();
  waitHandled(1, "the first list");
  // One transaction, so both changes reach the watcher in a single list. The second order is
  // updated first on purpose: the announcements must follow the priorities, not the order of the
  // writes.
  runUntilComplete(fixture.database->runInTransaction(TableSet{"comandas"}, [=](DatabaseSession& session) {
    ComandasDao::updateComandaStatusOn(session, second, ComandaStatus::listo);
    ComandasDao::updateComandaStatusOn(session, first, ComandaStatus::listo);
  }));
  waitHandled(2, "both became ready");
  ASSERT_EQ(bus.received.size(), 2u);
  EXPECT_EQ(bus.received[0].summary, "Order #ABCDEF ready") << "no turn number: the id's first six characters";
  // The body may contain markup, so the characters of the area's name are escaped to appear as
  // typed.
  EXPECT_EQ(bus.received[0].body, "Area: Bar &lt;b&gt;&amp;&lt;/b&gt; · 1 item · Go pick it up");
  EXPECT_EQ(bus.received[1].summary, "Order #9 ready");

  // Delivered, it leaves the announced set; brought back to ready by force it
  // is announced again, replacing its earlier notification.
  fixture.setStatus(second, ComandaStatus::entregado);
  waitHandled(3, "delivered");
  fixture.setStatus(second, ComandaStatus::listo);
  waitHandled(4, "ready again");
  ASSERT_EQ(bus.received.size(), 3u);
  EXPECT_EQ(bus.received[2].summary, "Order #9 ready");
  // It was the second notification sent, hence id 2. The delivery in between sent nothing, as the
  // total of 3 shows.
  EXPECT_EQ(bus.received[2].replacesId, 2u) << "the service's id of the earlier notification";
}

TEST_F(ReadyWatcherTest, SignOutAndSignInKeepTheAnnouncedOrders) {
  fixture.useLanguage("en");
  const std::string order = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::enPreparacion);
  fixture.signIn("ana", UserRole::cashier);
  startWatching();
  waitHandled(1, "the first list");
  fixture.setStatus(order, ComandaStatus::listo);
  waitHandled(2, "ready");
  ASSERT_EQ(bus.received.size(), 1u);
  fixture.signOut();
  // Wait for the 0 before going on; otherwise the count of the old session could satisfy the next
  // waitHandled at once.
  testing::runUntil([&] { return last.hasValue() && last.value() == 0; }, testing::kDefaultTimeout,
                    "the watcher stops while nobody is signed in");
  // Ready before the next sign-in, so it belongs to that session's first list and counts as known.
  const std::string later = fixture.addComanda("kitchen", {"fries"}, ComandaStatus::listo);
  fixture.signIn("leo", UserRole::waiter);
  waitHandled(1, "the first list after signing in again");
  fixture.setStatus(order, ComandaStatus::listo);  // no change: still ready
  // A pending order brings one more list, giving the watcher an occasion to repeat an announcement
  // if it had forgotten one.
  const std::string third = fixture.addComanda("bar", {"cola"}, ComandaStatus::pendiente);
  waitHandled(2, "another change");
  EXPECT_EQ(bus.received.size(), 1u) << "neither the announced order nor one ready while signed out is announced";
  (void)later;
  (void)third;
}

TEST_F(ReadyWatcherTest, WithoutAreasTheWatcherEmitsOnceAndEnds) {
  runUntilComplete(fixture.database->areas().deleteWhere("1 = 1"));
  fixture.signIn("ana", UserRole::cashier);
  startWatching();
  testing::runUntil([&] { return last.hasValue(); }, testing::kDefaultTimeout, "one event");
  EXPECT_EQ(last.value(), 0);
  runUntilComplete(fixture.database->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("k2")})));
  // Gives a watcher that was still running time to react before the value is checked again.
  testing::settleDatabase(*fixture.database);
  EXPECT_EQ(last.value(), 0) << "a new area waits for the next sign-in";
}

TEST(ComandaReadyWatcher, AMissingNotificationServiceEndsTheWatcherAndAnnouncesNothing) {
  // Declared before the fixture, whose override holds a reference to it. The ReadyWatcherTest
  // class is not used because its bus has a service.
  FakeNotificationService empty(/*withService=*/false);
  ComandasFixture other({desktopNotificationsProvider.overrideWith(
      [&empty](Ref&) { return busNotificationsOver(empty.client()); })});
  other.useLanguage("en");
  const std::string order = other.addComanda("kitchen", {"burger"}, ComandaStatus::enPreparacion);
  other.signIn("ana", UserRole::cashier);
  AsyncValue<int> seen;
  Subscription held = other.container->listen(comandaReadyNotificationWatcherProvider,
                                              [&](const AsyncValue<int>& v) { seen = v; });
  // The first list announces nothing, so it succeeds without the service; the failure shows only
  // when an order becomes ready.
  testing::runUntil([&] { return seen.hasValue(); }, testing::kDefaultTimeout, "the first list");
  other.setStatus(order, ComandaStatus::listo);
  testing::runUntil([&] { return seen.hasError(); }, testing::kDefaultTimeout, "the failure ends the watcher");
  // An order is not recorded as announced when its notification could not be sent.
  EXPECT_FALSE(other.container->read(comandaNotificationServiceProvider)->isAnnounced(order));
}

}  // namespace
}  // namespace tarvex
