// SPDX-License-Identifier: MIT
#include "presentation/root/root_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "presentation/root/root_tabs_state.h"

namespace tarvex {
namespace {

using M = TarvexModules;

// Checks which tabs the shell shows, which one it opens and how it lays them out. The free
// functions turn a user's modules, role and turn state into an ordered tab list and a first
// permitted tab. RootTabsNotifier keeps the selection between calls: update() brings in the user
// and the turn state, and select() takes an index into the visible tabs. Its tests are therefore
// sequences in which each step starts from the tab the previous one left open. The fixture sets
// the Spanish locale because labels and titles are compared as text, and clears it again so that
// it does not reach other tests.
class RootTabsTest : public ::testing::Test {
 protected:
  RootTabsTest() { setDefaultLocaleName("es"); }
  ~RootTabsTest() override { clearDefaultLocaleName(); }

  // Reduces the tabs to their modules, so one vector comparison covers order, duplicates and
  // missing entries.
  static std::vector<M> modulesOf(const std::vector<RootTab>& tabs) {
    std::vector<M> out;
    for (const RootTab& tab : tabs) out.push_back(tab.module);
    return out;
  }
  static UserViewModel user(std::string id, UserRole role, std::vector<M> modules) {
    return UserViewModel{.id = std::move(id), .name = "Ana", .role = role, .modules = std::move(modules)};
  }
};

TEST_F(RootTabsTest, TabsFollowTheShellsOrderNotTheUsersOrDeclarationOrder) {
  EXPECT_EQ(modulesOf(visibleRootTabs({M::reports, M::dashboard, M::pos})),
            (std::vector<M>{M::dashboard, M::pos, M::reports}));
  // Eight entries go in with comandas twice and seven tabs come out, so a repeated module must not
  // produce a second tab.
  EXPECT_EQ(modulesOf(visibleRootTabs({M::settings, M::comandas, M::comandas, M::management, M::inventory, M::pos,
                                       M::reports, M::dashboard})),
            (std::vector<M>{M::dashboard, M::pos, M::comandas, M::inventory, M::management, M::reports,
                            M::settings}));
  EXPECT_TRUE(visibleRootTabs({}).empty());
}

TEST_F(RootTabsTest, EachTabCarriesItsRouteLabelAndSectionTitle) {
  const RootTab pos = rootTabFor(M::pos);
  EXPECT_EQ(pos.routeName, "PosRoute");
  EXPECT_EQ(pos.label, "POS");
  EXPECT_EQ(pos.sectionTitle, "Punto de Venta");
  EXPECT_EQ(rootTabFor(M::inventory).routeName, "StocksRoute");
  EXPECT_EQ(rootTabFor(M::management).sectionTitle, "Gestión");
  EXPECT_EQ(rootTabFor(M::comandas).routeName, "ComandasRoute");
}

TEST_F(RootTabsTest, FirstPermittedTabFollowsTheGuards) {
  struct Case {
    const char* who;
    UserRole role;
    std::vector<M> modules;
    bool turnOpen;
    std::optional<M> expected;
  };
  // A tab is passed over when its guard would refuse. Without a turn the waiter's pos is skipped
  // and comandas opens, while the area worker is kept from pos by role even with the module and an
  // open turn. When nothing is left the result is empty, and callers must handle that.
  const std::vector<Case> cases{
      {"waiter without a turn", UserRole::waiter, {M::pos, M::comandas}, false, M::comandas},
      {"waiter with a turn", UserRole::waiter, {M::pos, M::comandas}, true, M::pos},
      {"cashier without a turn", UserRole::cashier, {M::dashboard, M::pos, M::comandas}, false, M::dashboard},
      {"admin with a turn", UserRole::admin, {M::settings, M::pos, M::dashboard}, true, M::dashboard},
      {"only comandas", UserRole::areaWorker, {M::comandas}, false, M::comandas},
      {"area worker granted the till", UserRole::areaWorker, {M::pos, M::comandas}, true, M::comandas},
      {"only the till, no turn", UserRole::cashier, {M::pos}, false, std::nullopt},
      {"no modules", UserRole::admin, {}, true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstPermittedTab(c.modules, c.role, c.turnOpen), c.expected) << c.who;
}

TEST_F(RootTabsTest, LayoutByWidthAndTabCount) {
  struct Case {
    int width;
    std::size_t tabs;
    RootNavLayout expected;
  };
  // The tab count is looked at before the width: 0 or 1 tab gives the same layout on a wide window
  // as on a narrow one. From there 600 and 1024 are the first widths of the next layout, so 599 is
  // still the bottom bar and 1023 still the plain rail.
  for (const Case& c : std::vector<Case>{{1280, 0, RootNavLayout::none},
                                         {1280, 1, RootNavLayout::singlePage},
                                         {400, 1, RootNavLayout::singlePage},
                                         {599, 3, RootNavLayout::bottomBar},
                                         {600, 3, RootNavLayout::rail},
                                         {1023, 3, RootNavLayout::rail},
                                         {1024, 3, RootNavLayout::railExpanded}})
    EXPECT_EQ(rootNavLayout(c.width, c.tabs), c.expected) << c.width << " px, " << c.tabs << " tabs";
  // The drawer has a limit of its own at 800, apart from the layout steps. A width of 700
  // therefore has the rail and the drawer together.
  EXPECT_TRUE(hasDrawer(799));
  EXPECT_FALSE(hasDrawer(800));
}

TEST_F(RootTabsTest, SignInOpensTheFirstPermittedTabAndTheTillIsRefusedWithoutATurn) {
  RootTabsNotifier tabs;
  tabs.update(user("w", UserRole::waiter, {M::pos, M::comandas}), false);
  EXPECT_EQ(tabs.state().selectedTab()->module, M::comandas);
  EXPECT_EQ(tabs.state().reason, RootTabReason::firstPermitted);
  // One flag for each visible tab, in tab order: pos is shown but disabled, comandas is enabled.
  EXPECT_EQ(tabs.state().enabled, (std::vector<bool>{false, true}));

  // Index 0 is pos. A refused selection reports why and leaves the open tab as it was.
  EXPECT_EQ(tabs.select(0), RootTabsNotifier::Selection::refusedNoOpenTurn);
  EXPECT_EQ(tabs.state().selectedTab()->module, M::comandas);

  tabs.update(user("w", UserRole::waiter, {M::pos, M::comandas}), true);  // a turn opens elsewhere
  // An opening turn enables pos but must not pull the user away from the tab they are working in,
  // even though pos would now be the first permitted one.
  EXPECT_EQ(tabs.state().selectedTab()->module, M::comandas);
  EXPECT_EQ(tabs.select(0), RootTabsNotifier::Selection::selected);
  EXPECT_EQ(tabs.state().reason, RootTabReason::chosen);
}

TEST_F(RootTabsTest, ClosingTheTurnLeavesTheTillForTheFirstPermittedTab) {
  RootTabsNotifier tabs;
  tabs.update(user("c", UserRole::cashier, {M::dashboard, M::pos, M::comandas}), true);
  // The visible order is dashboard, pos, comandas, so index 1 is the till. ASSERT is used because
  // the rest of the test means nothing unless the till is open.
  ASSERT_EQ(tabs.select(1), RootTabsNotifier::Selection::selected);
  ASSERT_EQ(tabs.state().selectedTab()->module, M::pos);

  tabs.update(user("c", UserRole::cashier, {M::dashboard, M::pos, M::comandas}), false);
  EXPECT_EQ(tabs.state().selectedTab()->module, M::dashboard);
  // The reason differs from firstPermitted although the same tab would be picked, so the shell can
  // tell a forced move from a fresh sign-in.
  EXPECT_EQ(tabs.state().reason, RootTabReason::turnClosed);
}

TEST_F(RootTabsTest, ChangedModulesKeepTheOpenTabWhileItStaysAndOtherwiseStartOver) {
  RootTabsNotifier tabs;
  // Tab order puts inventory before reports, whatever the order in this list, which makes reports
  // index 2.
  tabs.update(user("m", UserRole::manager, {M::dashboard, M::reports, M::inventory}), false);
  ASSERT_EQ(tabs.select(2), RootTabsNotifier::Selection::selected);  // reports
  tabs.update(user("m", UserRole::manager, {M::reports, M::inventory}), false);
  // Reports has moved from index 2 to index 1, so the selection has to be kept by module and not
  // by position.
  EXPECT_EQ(tabs.state().selectedTab()->module, M::reports);
  tabs.update(user("m", UserRole::manager, {M::inventory}), false);
  EXPECT_EQ(tabs.state().selectedTab()->module, M::inventory);

  // Another user never inherits the open tab.
  tabs.update(user("x", UserRole::manager, {M::dashboard, M::inventory}), false);
  // Inventory was open for the previous user and this one has it too, yet the selection starts
  // over at the dashboard because the id changed.
  EXPECT_EQ(tabs.state().selectedTab()->module, M::dashboard);
  tabs.update(std::nullopt, false);
  EXPECT_EQ(tabs.state().selectedTab(), nullptr);
}

// The root view shows the refusal in place of the page (RootPageTest).
TEST_F(RootTabsTest, OnlyTheTillWithoutATurnKeepsItsTabOpenWithItsGuardRefusing) {
  RootTabsNotifier tabs;
  tabs.update(user("c", UserRole::cashier, {M::pos}), false);
  // The pointer is null when there is no selection, so this stops the test before the next line
  // dereferences it.
  ASSERT_NE(tabs.state().selectedTab(), nullptr);
  // firstPermittedTab() gives nothing for these same inputs, but the notifier falls back to the
  // lone tab and marks it disabled.
  EXPECT_EQ(tabs.state().selectedTab()->module, M::pos);
  EXPECT_EQ(tabs.state().enabled, std::vector<bool>{false});
}

}  // namespace
}  // namespace tarvex
