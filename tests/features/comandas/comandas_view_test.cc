// SPDX-License-Identifier: MIT
// The kitchen-order board and its cards in real windows over a real database
// file with the point of sale's kitchen-order service, driven as a user would.
#include "features/comandas/comandas_view.h"

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/comandas/comanda_card.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_drag.h"
#include "features/support/widget_harness.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "data/daos/audit_logs_dao.h"
#include "data/sqlite/connection.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/comandas/comandas_fixture.h"
#include "presentation/notifications/notification_notifier.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;
using widgettest::clickCentre;
using widgettest::countVisibleByName;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Signs users in, opens the board and clicks or drags its cards, then checks both what the cards
// show and what the database holds. The fixture supplies the stored orders and the container, a
// manual clock stands in for time, and a listener collects the notifications shown. Tests normally
// add orders and sign in before calling open, then poll with runUntil, because a change reaches
// the database and the screen in separate steps. Those that change orders through the board finish
// with settle, so that no pending work outlives the database.
class ComandasBoardTest : public ::testing::Test {
 protected:
  ComandasBoardTest()
      : fixture({kitchenOrderServiceOverride(), comandasClockProvider.overrideWithValue(clock)}) {
    installAppTheme(ThemeBrightness::light);
    // The notification can also be empty, so only actual messages are kept.
    notices = fixture.container->listen(notificationProvider, [this](const std::optional<AppNotification>& shown) {
      if (shown) messages.push_back(shown->exception.message());
    });
  }
  ~ComandasBoardTest() override {
    // The window goes before the view it shows. Left to the members' reverse order of destruction
    // it would be the other way round. Both go before the fixture whose container the view uses.
    window.reset();
    view.reset();
  }

  void open(int width = 1280, int height = 800) {
    window = std::make_unique<TestWindow>(width, height);
    view = std::make_unique<ComandasView>(*fixture.container);
    window->show(*view);
  }
  Gtk::Widget* card(const std::string& id) { return findByName(*view, "comanda-card-" + id); }
  // A card that is absent and one that is present but hidden both count as not shown, since
  // filtering may do either.
  bool shows(const std::string& id) {
    Gtk::Widget* found = card(id);
    return found != nullptr && isShown(*found);
  }
  /// Until the service has handed `audits` changes to the write interceptor
  /// (each leaves an audit entry) and the hand-overs have ended: the test's
  /// database and container must outlive them.
  void settle(std::size_t audits) {
    // The count covers the whole log, so callers pass the total number of entries for the test,
    // not those since the last step.
    ASSERT_TRUE(runUntil([&] {
      return runUntilComplete(fixture.database->auditLogsDao().getAllLogs()).size() >= audits;
    })) << "the hand-overs did not end";
    runUntilComplete(fixture.database->auditLogsDao().getAllLogs());
    widgettest::pump();
  }
  /// The status the order's card shows (its badge).
  std::string statusShown(const std::string& id) {
    // A missing card gives an empty text instead of a failure, so the function can be polled while
    // the board is being rebuilt.
    Gtk::Widget* found = card(id);
    return found != nullptr ? widgettest::labelTextOf(*found, "comanda-status-badge-text") : std::string();
  }
  /// The board's cards in the order they are laid out (areas, then lines).
  std::vector<std::string> cardsShown() {
    std::vector<std::string> ids;
    // A std::function because the walk calls itself, which a lambda held in an auto variable
    // cannot do by name.
    std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
      const std::string name = w.get_name();
      // Parts of a card, such as "comanda-card-handle-", share the prefix, so the type is checked
      // too. The prefix is 13 characters long, which is where the id starts. Returning here skips
      // the card's own children.
      if (name.starts_with("comanda-card-") && dynamic_cast<ComandaCard*>(&w) != nullptr) {
        if (isShown(w)) ids.push_back(name.substr(13));
        return;
      }
      for (Gtk::Widget* child : widgettest::childrenOf(w)) walk(*child);
    };
    walk(*view);
    return ids;
  }

  // The board's time starts where the fixture's database stamps its rows: a new order is shown made "ahora".
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  // Declared after the clock, which the constructor passes to it as an override.
  testing::ComandasFixture fixture;
  std::vector<std::string> messages;
  // Declared after the messages its callback fills and after the fixture it listens to, so it is
  // destroyed before either.
  Subscription notices;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<ComandasView> view;
};

TEST_F(ComandasBoardTest, EachRoleSeesItsBoard) {
  // The priorities count per area: the drink and the first kitchen order both have 0, so the order
  // between them comes from the areas alone.
  const std::string pending = fixture.addComanda("kitchen", {"burger", "fries"}, ComandaStatus::pendiente, {.priority = 0});
  const std::string ready = fixture.addComanda("kitchen", {"fries"}, ComandaStatus::listo, {.priority = 1});
  const std::string drink = fixture.addComanda("bar", {"cola"}, ComandaStatus::enPreparacion, {.priority = 0});
  fixture.signIn("ana", UserRole::admin);
  open();
  ASSERT_TRUE(runUntil([&] { return shows(pending) && shows(ready) && shows(drink); }));
  EXPECT_TRUE(isShown(*findByName(*view, "comandas-filter-bar")));
  EXPECT_NE(findByName(*view, "comandas-area-filter"), nullptr);
  // Areas by name: "Barra" before "Cocina"; the administrator drags by handles.
  EXPECT_EQ(cardsShown(), (std::vector<std::string>{drink, pending, ready}));
  EXPECT_NE(findByName(*view, "comanda-card-handle-" + pending), nullptr);
  EXPECT_EQ(widgettest::labelTextOf(*view, "comanda-card-count-" + pending), "2 items");
  EXPECT_NE(findByName(*view, "comanda-card-action-" + ready), nullptr) << "Mark as delivered";
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "board.png");
  // The theme applies to the whole application, so it is set back to light after the picture for
  // the steps and tests that follow.
  installAppTheme(ThemeBrightness::dark);
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "board_dark.png");
  installAppTheme(ThemeBrightness::light);

  // The user changes while the board is open, so the same view has to rebuild itself for the new
  // role; it is not opened again.
  fixture.signIn("leo", UserRole::waiter);
  ASSERT_TRUE(runUntil([&] { return !shows(pending) && shows(ready); }));
  EXPECT_FALSE(isShown(*findByName(*view, "comandas-filter-bar"))) << "a waiter has no filter bar";
  EXPECT_NE(findByName(*view, "comanda-card-deliver-" + ready), nullptr);
  EXPECT_EQ(findByName(*view, "comanda-card-action-" + ready), nullptr);
  clickCentre(*findByName(*view, "comanda-card-deliver-" + ready));
  // The stored status is checked first, then that the card leaves the board, as a waiter is shown
  // only orders that are ready.
  ASSERT_TRUE(runUntil([&] { return fixture.statusOf(ready) == ComandaStatus::entregado; })) << "the waiter delivers";
  ASSERT_TRUE(runUntil([&] { return !shows(ready); }));
  // The delivery is the one change made through the board so far.
  settle(1);

  fixture.signIn("sol", UserRole::areaWorker, {"bar"});
  ASSERT_TRUE(runUntil([&] { return shows(drink) && !shows(pending); }));
  EXPECT_EQ(findByName(*view, "comandas-area-filter"), nullptr) << "an area worker has no area choice";
  EXPECT_EQ(findByName(*view, "comanda-card-handle-" + drink), nullptr) << "nor drag handles";
  EXPECT_NE(findByName(*view, "comanda-card-action-" + drink), nullptr) << "Mark as ready";

  // The same worker without any area: an empty list means no orders, not all of them.
  fixture.signIn("sol", UserRole::areaWorker, {});
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "comandas-empty") != nullptr; })) << "No orders";
}

TEST_F(ComandasBoardTest, TheStatusChipsFilterAndTurnTheBoardIntoAGrid) {
  const std::string pending = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  const std::string ready = fixture.addComanda("kitchen", {"fries"}, ComandaStatus::listo);
  fixture.signIn("ana", UserRole::cashier);
  open(1000, 700);
  ASSERT_TRUE(runUntil([&] { return shows(pending) && shows(ready); }));
  clickCentre(*findByName(*view, "comandas-filter-listo"));
  ASSERT_TRUE(runUntil([&] { return !shows(pending) && shows(ready); }));
  EXPECT_EQ(findByName(*view, "comanda-card-handle-" + ready), nullptr) << "no drag handles in the grid";
  // 1000 wide: two columns of 380.
  ASSERT_TRUE(runUntil([&] { return card(ready)->get_allocated_width() == 380; }))
      << card(ready)->get_allocated_width();
  clickCentre(*findByName(*view, "comandas-filter-all"));
  ASSERT_TRUE(runUntil([&] { return shows(pending) && shows(ready); }));
  // The area drop-down.
  findAs<Gtk::ComboBoxText>(*view, "comandas-area-filter")->set_active_id("bar");
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "comandas-empty") != nullptr; }));
}

TEST_F(ComandasBoardTest, DraggingACardReordersItsArea) {
  // Priorities 0, 1 and 2 fix the starting order, so any change seen later comes from the drag.
  const std::string first = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente, {.priority = 0});
  const std::string second = fixture.addComanda("kitchen", {"fries"}, ComandaStatus::pendiente, {.priority = 1});
  const std::string third = fixture.addComanda("kitchen", {"cola"}, ComandaStatus::pendiente, {.priority = 2});
  fixture.signIn("ana", UserRole::manager);
  open(1280, 900);
  ASSERT_TRUE(runUntil([&] { return cardsShown() == std::vector<std::string>{first, second, third}; }));
  widgettest::waitForLayout(window->window());
  {
    // Dropped where it was picked up: nothing is sent.
    widgettest::PointerDrag drag(*findByName(*view, "comanda-card-handle-" + second));
    drag.moveTo(*findByName(*view, "comanda-card-handle-" + second));
    drag.release();
  }
  // Lets a reorder sent by mistake take effect before the unchanged order is confirmed.
  widgettest::pump();
  EXPECT_EQ(cardsShown(), (std::vector<std::string>{first, second, third}));
  {
    // The third onto the first: it goes before it.
    widgettest::PointerDrag drag(*findByName(*view, "comanda-card-handle-" + third));
    // The drop target is the card itself, not its handle, so the whole card accepts the drop.
    drag.moveTo(*card(first));
    drag.release();
  }
  ASSERT_TRUE(runUntil([&] { return cardsShown() == std::vector<std::string>{third, first, second}; }))
      << ::testing::PrintToString(cardsShown());
  const auto stored = runUntilComplete(fixture.database->comandasDao().getComandaById(third));
  // The new place must be stored as well: the third order had priority 2 and now has the 0 that
  // belonged to the first.
  EXPECT_EQ(stored->priority, 0);
  settle(4);
}

TEST_F(ComandasBoardTest, TheCardsButtonsMoveAnOrderOnAndCancelIt) {
  const std::string order = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  const std::string other = fixture.addComanda("kitchen", {"fries"}, ComandaStatus::pendiente);
  fixture.signIn("ana", UserRole::cashier);
  open();
  ASSERT_TRUE(runUntil([&] { return shows(order); }));
  // Each click moves the order on once the card shows its new status.
  for (const auto& [next, shown] : std::vector<std::pair<ComandaStatus, std::string>>{
           {ComandaStatus::enPreparacion, "In preparation"}, {ComandaStatus::listo, "Ready"},
           {ComandaStatus::entregado, "Delivered"}}) {
    clickCentre(*findByName(*view, "comanda-card-action-" + order));
    // The database changes before the card does. Clicking again without waiting for the badge
    // could hit the button of the previous status.
    ASSERT_TRUE(runUntil([&] { return fixture.statusOf(order) == next; })) << shown;
    ASSERT_TRUE(runUntil([&] { return statusShown(order) == shown; })) << statusShown(order);
    if (next == ComandaStatus::enPreparacion) {
      EXPECT_EQ(findByName(*view, "comanda-card-cancel-" + order), nullptr) << "a started order cannot be cancelled";
    }
  }
  // Once delivered there is no next status, so the button that led through the three steps is
  // gone.
  EXPECT_EQ(findByName(*view, "comanda-card-action-" + order), nullptr) << "a delivered order has no button";

  // Cancel: a blank reason does nothing; the stored reason is trimmed.
  clickCentre(*findByName(*view, "comanda-card-cancel-" + other));
  Gtk::Widget& reason = widgettest::waitUntilShown(window->window(), "comanda-cancel-reason");
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "order_card_cancel.png");
  widgettest::typeInto(window->window(), "comanda-cancel-reason", "   ");
  clickCentre(*findByName(window->window(), "comanda-cancel-confirm"));
  // Gives a wrongly accepted reason time to close the dialog before it is checked.
  widgettest::pump();
  EXPECT_TRUE(isShown(reason)) << "a blank reason keeps the dialog open";
  // The result is the same whether this replaces the blanks typed before or follows them, because
  // trimming removes both ends: "sin pan" is left.
  widgettest::typeInto(window->window(), "comanda-cancel-reason", "  sin pan  ");
  clickCentre(*findByName(window->window(), "comanda-cancel-confirm"));
  ASSERT_TRUE(runUntil([&] { return fixture.statusOf(other) == ComandaStatus::cancelado; }));
  EXPECT_EQ(runUntilComplete(fixture.database->comandasDao().getComandaById(other))->cancellationReason, "sin pan");
  // No step was refused, since a refusal would have arrived as a notification.
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
  // Three moves and one cancellation make four entries.
  settle(4);
}

TEST_F(ComandasBoardTest, AnItemOpensItsProductsRecipeForTheOrderedQuantity) {
  const std::string order = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  fixture.signIn("ana", UserRole::cashier);
  open();
  ASSERT_TRUE(runUntil([&] { return shows(order); }));
  // An item's widget is named after its product, here "burger", and is a click target of its own
  // inside the card.
  clickCentre(widgettest::waitUntilShown(*view, "comanda-card-item-burger"));
  Gtk::Window& w = window->window();
  widgettest::waitUntilShown(w, "product-recipe-dialog");
  // The fixture orders two of each item: the dialog scales to the order.
  EXPECT_EQ(widgettest::labelTextOf(w, "dialog-subtitle"), currentL10n()->sTotalParaLaComandaArg0X(2));
  EXPECT_EQ(widgettest::labelTextOf(w, "dialog-title"), currentL10n()->sRecetaDeArg0("burger"));
}

TEST_F(ComandasBoardTest, ARefusedActionIsShownThroughTheNotifications) {
  const std::string order = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  fixture.signIn("ana", UserRole::cashier);
  open();
  ASSERT_TRUE(runUntil([&] { return shows(order); }));
  // Another terminal moved it on meanwhile: written on a connection of its
  // own, so this board is not told and its card still offers to start it.
  {
    sqlite::Connection other((fixture.folder.path() / "my_database.sqlite").string(), sqlite::OpenMode::readWrite);
    // The board's own connection may hold the file locked. With this setting SQLite retries for up
    // to 60 seconds instead of failing at once as busy.
    other.exec("PRAGMA busy_timeout = 60000");
    other.exec("UPDATE comandas SET status = 'listo' WHERE id = '" + order + "'");
  }
  // The card still offers the step from pending to in preparation, but the stored order is already
  // "listo", so the service has to refuse it. The refusal reaches the test through the listener
  // set up in the constructor.
  clickCentre(*findByName(*view, "comanda-card-action-" + order));
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); }));
}

TEST_F(ComandasBoardTest, TheElapsedBadgeFollowsTheClock) {
  const std::string order = fixture.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  const DateTime created = runUntilComplete(fixture.database->comandasDao().getComandaById(order))->createdAt;
  // The clock is set to the stored creation time to the microsecond, so the elapsed time starts at
  // exactly zero and the steps below land on known values.
  clock->set(std::chrono::system_clock::time_point(std::chrono::microseconds(created.microsecondsSinceEpoch())));
  fixture.signIn("ana", UserRole::cashier);
  open(900, 700);
  ASSERT_TRUE(runUntil([&] { return shows(order); }));
  // Finds the label again on each call, so a card rebuilt in the meantime does not matter.
  auto elapsed = [&] { return widgettest::labelTextOf(*view, "comanda-card-elapsed-" + order); };
  EXPECT_EQ(elapsed(), "ahora");
  // Minutes are cut, not rounded: 14 min 59 s still reads 14.
  clock->advance(std::chrono::minutes(14) + std::chrono::seconds(59));
  ASSERT_TRUE(runUntil([&] { return elapsed() == "hace 14 min"; })) << elapsed();
  EXPECT_FALSE(findByName(*view, "comanda-card-elapsed-" + order)->get_style_context()->has_class("comanda-card-overdue"));
  // One more second makes exactly 15 minutes. The text and the overdue class change together
  // there, so the limit itself already counts as overdue.
  clock->advance(std::chrono::seconds(1));
  ASSERT_TRUE(runUntil([&] { return elapsed() == "hace 15 min"; })) << elapsed();
  EXPECT_TRUE(findByName(*view, "comanda-card-elapsed-" + order)->get_style_context()->has_class("comanda-card-overdue"));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "order_card.png");
}

}  // namespace
}  // namespace tarvex
