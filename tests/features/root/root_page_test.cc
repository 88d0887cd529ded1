// SPDX-License-Identifier: MIT
#include "features/root/root_page.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/latest_value.h"
#include "data/providers/auth_provider.h"
#include "features/common/theme/component_css.h"
#include "features/root/app_bars.h"
#include "features/support/display_pointer.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/root/open_working_turn.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using M = TarvexModules;
using widgettest::clickCentre;
using widgettest::countVisibleByName;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

// The id is built from the name before the name is moved away: braced initialisers run in the
// order written, so .id has to stay ahead of .name. The default gives the id "u-Ana Torres".
UserViewModel user(UserRole role, std::vector<M> modules, std::string name = "Ana Torres") {
  return UserViewModel{.id = "u-" + name, .name = std::move(name), .role = role, .modules = std::move(modules)};
}

// This order is not the one on screen: here comandas comes last and reports before management.
// visibleTabs() sorts by position, so a test that compares its result checks the shell's own
// order.
const std::vector<M> kAllModules{M::dashboard, M::pos,      M::inventory, M::reports,
                                 M::management, M::settings, M::comandas};

// The signed-in user's shell in a window: a container whose open turn the
// test sets, pages that say their route, the clock and the turn hooks
// recorded.
struct RootFixture {
  // The container's override captures a copy of turns, and setTurn() later changes the member. The
  // tests rely on both sharing one value, so that a turn set here reaches the shell through the
  // stream.
  RootFixture(int width, std::optional<UserViewModel> signedIn, bool turnOpen = false, int height = 720)
      : container({openWorkingTurnStreamProvider.overrideWith(
            [turns = turns](Ref&) { return turns.stream(); })}),
        window(width, height) {
    // Locale, theme, turn and user are all in place before the page is built, because the shell
    // picks its titles, its layout and its first tab from them. A turn set only afterwards would
    // test a different landing.
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    setTurn(turnOpen);
    container.read(authProvider.notifier())->setSignedInUser(std::move(signedIn));
    // Listening starts before the page exists, so a refusal raised while it is being built is
    // recorded as well. An empty value means there is no notification and is skipped.
    notifications = container.listen(notificationProvider, [this](const std::optional<AppNotification>& n) {
      if (n) notified.push_back(n->exception.kind());
    });
    ShellHooks hooks;
    hooks.clock = clock;
    // The turn hooks only count. Pressing a turn control therefore leaves the turn as it was, and
    // a test that needs the change calls setTurn() itself.
    hooks.openTurn = [this] { ++openTurnCalls; };
    hooks.closeTurn = [this](const WorkingTurn&) { ++closeTurnCalls; };
    page = std::make_unique<RootPage>(
        container,
        [this](const std::string& route) -> std::unique_ptr<Gtk::Widget> {
          // Counts how often each route's page is built, which is how the tests see that visited
          // tabs are kept and refused ones never built. The label's name lets
          // shown("page-PosRoute") find the page.
          ++made[route];
          auto label = std::make_unique<Gtk::Label>(route);
          label->set_name("page-" + route);
          return label;
        },
        hooks);
    window.show(*page);
    settle();
  }
  ~RootFixture() { clearDefaultLocaleName(); }

  // Only the value changes here; call settle() afterwards to let the shell react before checking
  // it. The constructor's call is covered by the settle() at its end.
  void setTurn(bool open) {
    if (!open) {
      turns.set(std::nullopt);
      return;
    }
    WorkingTurn turn;
    turn.id = "turn-1";
    turns.set(turn);
  }
  // Pending work runs first, because it may start a change of tab. The stack's transition is then
  // waited out, since two pages can be visible while it runs, and the final layout is waited for
  // so that positions and clicks are right.
  void settle() {
    widgettest::pump();
    widgettest::waitForLayout(window.window());
    auto* pages = findAs<Gtk::Stack>(window.window(), "root-tab-pages");
    if (pages) widgettest::runUntil([pages] { return !pages->get_transition_running(); });
    widgettest::waitForLayout(window.window());
  }
  // A missing widget marks the test as failed but returns the page, so the caller gets a valid
  // reference and the test goes on. Where absence is a legitimate outcome, use shown() instead.
  Gtk::Widget& named(const std::string& name) {
    Gtk::Widget* widget = findByName(window.window(), name);
    if (!widget) ADD_FAILURE() << "no widget " << name;
    return widget ? *widget : *page;
  }
  // False both for a widget that does not exist and for one that exists but is hidden, so it
  // cannot tell a page that was never built from one kept out of sight; made answers that.
  bool shown(const std::string& name) {
    Gtk::Widget* widget = findByName(window.window(), name);
    return widget && isShown(*widget);
  }
  std::string text(const std::string& name) {
    auto* label = findAs<Gtk::Label>(window.window(), name);
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  void click(const std::string& name) {
    clickCentre(named(name));
    settle();
  }
  // The modules whose tab buttons show, top to bottom or left to right.
  std::vector<std::string> visibleTabs(const std::string& prefix) {
    // Each button's place along the bar is paired with its module, and sorting the pairs gives the
    // order the user sees. The rail runs downwards and is sorted by y, the bottom bar runs across
    // and is sorted by x; the exact prefix "root-rail-" chooses y.
    std::vector<std::pair<int, std::string>> found;
    for (M module : kAllModules) {
      const std::string name = prefix + std::string(enumName(module));
      Gtk::Widget* button = findByName(window.window(), name);
      if (!button || !isShown(*button)) continue;
      const auto at = widgettest::allocationInWindow(*button);
      found.emplace_back(prefix == "root-rail-" ? at.get_y() : at.get_x(), std::string(enumName(module)));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [_, module] : found) out.push_back(module);
    return out;
  }
  // The stack names its pages by route. This is the selected page, which says nothing about
  // whether the shell is on screen.
  std::string openPage() {
    auto* pages = findAs<Gtk::Stack>(window.window(), "root-tab-pages");
    return pages ? std::string(pages->get_visible_child_name()) : std::string();
  }

  // Declared before the container, whose initialiser copies it. The page comes after both the
  // container and the window, so it is destroyed before the two things it uses.
  LatestValue<std::optional<WorkingTurn>> turns;
  ProviderContainer container;
  TestWindow window;
  // The starting second is 59 past a multiple of 60, so advancing by one second also turns the
  // minute, and the clock's text changes whether or not it shows seconds.
  std::shared_ptr<testing::ManualClock> clock =
      std::make_shared<testing::ManualClock>(Clock::TimePoint(std::chrono::seconds(1767225599)));
  std::unique_ptr<RootPage> page;
  Subscription notifications;
  std::vector<AppExceptionKind> notified;
  // Ask with count() whether a page was never built: reading with [] would insert the route with
  // 0, and count() would then find it.
  std::map<std::string, int> made;
  int openTurnCalls = 0;
  int closeTurnCalls = 0;
};

TEST(RootPageTest, WidthPicksBottomBarRailOrExpandedRailAndTheBarsForm) {
  struct Case {
    int width;
    RootNavLayout layout;
    bool desktopBar;
    const char* screenshot;
  };
  // The width alone selects the layout here, since the user has all the modules. 599 falls in the
  // bottom bar's range, 800 is the first width with the desktop bar, and 1280 is wide enough for
  // the expanded rail.
  for (const Case& c : std::vector<Case>{{599, RootNavLayout::bottomBar, false, "root_view_narrow.png"},
                                         {800, RootNavLayout::rail, true, "root_view_medium.png"},
                                         {1280, RootNavLayout::railExpanded, true, "root_view_wide.png"}}) {
    SCOPED_TRACE(c.width);
    RootFixture f(c.width, user(UserRole::admin, kAllModules), true);
    EXPECT_EQ(f.page->layout(), c.layout);
    EXPECT_EQ(f.shown("root-bottom-bar"), c.layout == RootNavLayout::bottomBar);
    EXPECT_EQ(f.shown("root-rail"), c.layout != RootNavLayout::bottomBar);
    EXPECT_EQ(f.shown("app-bar-desktop"), c.desktopBar);
    EXPECT_EQ(f.shown("app-bar-menu"), !c.desktopBar);
    // One expected order serves both bars, read left to right or top to bottom.
    const std::vector<std::string> order{"dashboard", "pos", "comandas", "inventory", "management", "reports",
                                         "settings"};
    EXPECT_EQ(f.visibleTabs(c.layout == RootNavLayout::bottomBar ? "root-bottom-" : "root-rail-"), order);
    if (c.layout == RootNavLayout::railExpanded) {
      // The two limits leave a gap between 120 and 200 pixels, so a rail in the wrong form fails
      // without the test fixing an exact width.
      EXPECT_GT(f.named("root-rail").get_allocated_width(), 200);
    } else if (c.layout == RootNavLayout::rail) {
      EXPECT_LT(f.named("root-rail").get_allocated_width(), 120);
    }
    EXPECT_EQ(f.openPage(), "DashboardRoute");
    EXPECT_EQ(f.text("app-bar-title"), "Panel");
    widgettest::saveScreenshot(f.window.window(), c.screenshot);
  }
}

// Made large, then as small as a phone's screen: neither the desktop bar, the
// seven tabs of the bottom bar nor the hidden no-access panel's bar holds the
// window wider.
TEST(RootPageTest, AWideShellNarrowsBackToASmallScreen) {
  RootFixture f(1280, user(UserRole::admin, kAllModules), true);
  // A window made narrower stops at the minimum of the layout it shows; the
  // narrower layout of the width it reaches then lets it go the rest of the
  // way, as while a user drags its edge.
  f.window.window().resize(360, 640);
  // The shell has to switch to its narrower layout before the second resize; asked again under the
  // same layout, the window would stop at the same minimum.
  f.settle();
  f.window.resize(360, 640);
  f.settle();
  EXPECT_EQ(f.window.window().get_allocated_width(), 360);
  EXPECT_EQ(f.page->layout(), RootNavLayout::bottomBar);
  EXPECT_EQ(f.visibleTabs("root-bottom-").size(), kAllModules.size());
  EXPECT_TRUE(f.shown("app-bar-narrow"));
  EXPECT_FALSE(f.shown("app-bar-desktop"));
}

TEST(RootPageTest, TheDrawerExistsOnlyBelow800) {
  for (int width : {799, 800}) {
    RootFixture f(width, user(UserRole::admin, kAllModules));
    // Called directly because at 800 there is no menu button to press. At that width the call must
    // leave the drawer closed.
    f.page->openDrawer();
    f.settle();
    EXPECT_EQ(f.page->isDrawerOpen(), width < 800) << width;
  }
}

TEST(RootPageTest, AWaiterWithoutATurnLandsOnComandasAndTheTillWaitsForATurn) {
  // The till comes first in the tab order but needs a turn, so the landing passes over it to
  // comandas. The modules are listed the other way round to show that the user's list does not
  // decide the order of the tabs.
  RootFixture f(900, user(UserRole::waiter, {M::comandas, M::pos}));
  EXPECT_EQ(f.visibleTabs("root-rail-"), (std::vector<std::string>{"pos", "comandas"}));
  EXPECT_EQ(f.openPage(), "ComandasRoute");
  EXPECT_EQ(f.text("app-bar-title"), "Comandas");

  f.click("root-rail-pos");  // greyed but selectable: refused with the reason
  EXPECT_EQ(f.openPage(), "ComandasRoute");
  // Exactly one notification: landing on comandas raised none, and the refused click raised its
  // own.
  EXPECT_EQ(f.notified, (std::vector<AppExceptionKind>{AppExceptionKind::noOpenWorkingTurn}));
  EXPECT_EQ(f.made.count("PosRoute"), 0u);

  f.setTurn(true);  // opened from another screen
  f.settle();
  // Opening a turn unlocks the till but does not move the user there.
  EXPECT_EQ(f.openPage(), "ComandasRoute");
  f.click("root-rail-pos");
  EXPECT_EQ(f.openPage(), "PosRoute");
  EXPECT_EQ(f.text("app-bar-title"), "Punto de Venta");

  f.click("root-rail-comandas");
  f.click("root-rail-pos");
  EXPECT_EQ(f.made["ComandasRoute"], 1);  // visited tabs are kept, not made again
  EXPECT_EQ(f.made["PosRoute"], 1);

  f.setTurn(false);  // the turn closes while on the till
  f.settle();
  // The open tab has lost its condition, so the shell falls back to the first tab that passes, as
  // it did on landing.
  EXPECT_EQ(f.openPage(), "ComandasRoute");
}

// No tab's guard passes (the till alone, no turn): the till's tab is open but
// says why it cannot sell instead of showing the till; the till comes with a
// turn and gives way again when the turn closes.
TEST(RootPageTest, TheTillAloneWithoutATurnShowsTheRefusalUntilATurnOpens) {
  RootFixture f(1280, user(UserRole::cashier, {M::pos}));
  EXPECT_EQ(f.text("app-bar-title"), "Punto de Venta");
  ASSERT_TRUE(f.shown("root-tab-refused"));
  EXPECT_EQ(f.made.count("PosRoute"), 0u);
  Gtk::Widget& refused = f.named("root-tab-refused");
  // The panel's parts have general names that other empty states may share, so they are looked up
  // inside this panel and not in the whole window.
  auto* title = findAs<Gtk::Label>(refused, "empty-state-title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::string(title->get_text()), "No hay un turno abierto");
  Gtk::Widget* open = findByName(refused, "empty-state-action");
  ASSERT_NE(open, nullptr);
  clickCentre(*open);
  // The hook was called, but there is still no turn; the next step sets one.
  EXPECT_EQ(f.openTurnCalls, 1);

  f.setTurn(true);
  f.settle();
  EXPECT_TRUE(f.shown("page-PosRoute"));
  EXPECT_FALSE(f.shown("root-tab-refused"));
  f.setTurn(false);
  f.settle();
  EXPECT_TRUE(f.shown("root-tab-refused"));
  EXPECT_FALSE(f.shown("page-PosRoute"));
  // The till was built when the turn opened, and neither the refusal before it nor the one after
  // it built another.
  EXPECT_EQ(f.made["PosRoute"], 1);
}

TEST(RootPageTest, TheBottomBarsTillEntryIsInertWithoutATurn) {
  RootFixture f(599, user(UserRole::cashier, {M::dashboard, M::pos, M::comandas}));
  EXPECT_EQ(f.visibleTabs("root-bottom-"), (std::vector<std::string>{"dashboard", "pos", "comandas"}));
  // Unlike the rail's entry, which accepts the click and answers with a notification, this one is
  // insensitive. The click below therefore changes no page and notifies nothing.
  EXPECT_FALSE(f.named("root-bottom-pos").get_sensitive());
  f.click("root-bottom-pos");
  EXPECT_EQ(f.openPage(), "DashboardRoute");
  EXPECT_TRUE(f.notified.empty());
  f.click("root-bottom-comandas");
  EXPECT_EQ(f.openPage(), "ComandasRoute");
}

TEST(RootPageTest, OneModuleShowsItsPageAloneAndNoModuleShowsTheNoAccessPanel) {
  {
    // The window is as wide as the one that gets the expanded rail, so this shows that a single
    // module outweighs the width. The turn is open because the till alone without one shows the
    // refusal. Each case has its own scope, so its window and locale are gone before the next
    // fixture sets up.
    RootFixture f(1280, user(UserRole::cashier, {M::pos}), true);
    EXPECT_EQ(f.page->layout(), RootNavLayout::singlePage);
    EXPECT_FALSE(f.shown("root-rail"));
    EXPECT_FALSE(f.shown("root-bottom-bar"));
    EXPECT_EQ(f.openPage(), "PosRoute");
    EXPECT_EQ(f.text("app-bar-title"), "Punto de Venta");
  }
  {
    RootFixture f(1024, user(UserRole::cashier, {}));
    EXPECT_TRUE(f.shown("root-no-modules"));
    EXPECT_TRUE(f.shown("tarvex-app-bar"));
    EXPECT_FALSE(f.shown("root-shell"));
  }
  {
    // Nobody signed in is not the same as a user without modules: the no-access panel stays away
    // too.
    RootFixture f(1024, std::nullopt);
    EXPECT_FALSE(f.shown("root-shell"));
    EXPECT_FALSE(f.shown("root-no-modules"));
  }
}

TEST(RootPageTest, TheDesktopBarsClockAndTurnControlFollowTimeAndTurn) {
  RootFixture f(1280, user(UserRole::cashier, {M::dashboard, M::pos}));
  // The clock and the turn control are looked up inside the desktop bar. The pointers are kept for
  // the whole test, which requires the bar to update its widgets in place when the turn changes.
  auto* bar = findByName(f.window.window(), "app-bar-desktop");
  ASSERT_NE(bar, nullptr);
  auto* time = findAs<Gtk::Label>(*bar, "clock-time");
  ASSERT_NE(time, nullptr);
  const std::string before = time->get_text();
  f.clock->advance(1s);
  // Checked without settle(): the label must already have changed when advance() returns.
  EXPECT_NE(std::string(time->get_text()), before);
  EXPECT_EQ(std::string(findAs<Gtk::Label>(*bar, "shift-pill-text")->get_text()), "Turno Cerrado");
  auto* shift = findByName(*bar, "shift-button");
  EXPECT_EQ(std::string(shift->get_tooltip_text()), "Abrir Turno");
  clickCentre(*shift);
  f.settle();
  EXPECT_EQ(f.openTurnCalls, 1);

  f.setTurn(true);
  f.settle();
  EXPECT_EQ(std::string(findAs<Gtk::Label>(*bar, "shift-pill-text")->get_text()), "Turno Activo");
  EXPECT_EQ(std::string(shift->get_tooltip_text()), "Cerrar turno");
  clickCentre(*shift);
  f.settle();
  EXPECT_EQ(f.closeTurnCalls, 1);
  // The same button served both presses, and the turn decided which hook ran: the second press
  // added nothing to this count.
  EXPECT_EQ(f.openTurnCalls, 1);
}

TEST(RootPageTest, TheUserMenusSignOutAlwaysAsksFirst) {
  RootFixture f(1280, user(UserRole::admin, kAllModules));
  clickCentre(*findByName(f.named("app-bar-desktop"), "user-menu-button"));
  f.settle();
  ASSERT_TRUE(f.shown("user-menu"));
  f.click("user-menu-logout");
  EXPECT_FALSE(f.shown("user-menu"));
  ASSERT_TRUE(f.shown("dialog-message"));
  EXPECT_EQ(f.text("dialog-message"), "¿Estás seguro de cerrar sesión?");
  f.click("binary-negative");
  EXPECT_FALSE(f.shown("dialog-message"));
  // Declining keeps the session; the menu entry by itself signs nobody out.
  EXPECT_TRUE(f.container.read(authProvider).has_value());
}

TEST(RootPageTest, TheDrawerFollowsTheTurnAndItsSignOutNamesTheOpenTurn) {
  RootFixture f(599, user(UserRole::cashier, {M::dashboard, M::pos, M::comandas}), false, 800);
  f.click("app-bar-menu");
  ASSERT_TRUE(f.page->isDrawerOpen());
  EXPECT_EQ(f.text("drawer-user"), "Ana Torres");
  EXPECT_EQ(f.text("drawer-shift-title"), "Turno Cerrado");
  EXPECT_EQ(f.text("drawer-shift-subtitle"), "Toca para abrir turno");
  // rfind() from position 0 only tests the beginning of the text, which leaves the version number
  // free to change.
  EXPECT_EQ(f.text("drawer-version").rfind("Tarvex POS v", 0), 0u);

  f.setTurn(true);  // opened elsewhere while the drawer is open
  f.settle();
  EXPECT_EQ(f.text("drawer-shift-title"), "Turno Activo");
  EXPECT_EQ(f.text("drawer-shift-subtitle"), "Toca para cerrar turno");
  widgettest::saveScreenshot(f.window.window(), "drawer.png");

  f.click("drawer-logout");
  ASSERT_TRUE(f.shown("dialog-message"));
  // With a turn open, the question gains the sentence saying that the turn stays open; the user
  // menu's test, which has no turn, expects the question alone.
  EXPECT_EQ(f.text("dialog-message"), "¿Estás seguro de cerrar sesión? El turno seguirá abierto.");
  f.click("binary-negative");
  EXPECT_FALSE(f.shown("dialog-message"));
  EXPECT_TRUE(f.page->isDrawerOpen());  // cancelling leaves the drawer and the user as they were
  EXPECT_TRUE(f.container.read(authProvider).has_value());

  f.click("drawer-shift");  // the entries close the drawer before they act
  EXPECT_FALSE(f.page->isDrawerOpen());
  // The turn is open at this point, so the entry calls the closing hook.
  EXPECT_EQ(f.closeTurnCalls, 1);

  f.click("app-bar-menu");
  // The drawer lies over the scrim's left part: a tap on its far side.
  Gtk::Widget& scrim = f.named("drawer-scrim");
  // The tap lands 8 pixels inside the right edge at half height: on a scrim 599 wide that is x =
  // 591. The centre could fall on the drawer, which would not close it.
  widgettest::clickAt(scrim, scrim.get_allocated_width() - 8, scrim.get_allocated_height() / 2.0);
  f.settle();
  EXPECT_FALSE(f.page->isDrawerOpen());
}

}  // namespace
}  // namespace tarvex
