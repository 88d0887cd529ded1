// SPDX-License-Identifier: MIT
#include "features/shell/navigation/route_pages.h"

#include <gtest/gtest.h>
#include <gtkmm/widget.h>

#include <any>
#include <string>
#include <vector>

#include "core/l10n/locale.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/layout/placeholders.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/routing/route_tree.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

void collectRouteNames(const std::vector<RouteNode>& level, std::vector<std::string>& names) {
  for (const RouteNode& node : level) {
    names.push_back(node.name);
    collectRouteNames(node.children, names);
  }
}

// A route whose screen is not built yet shows the empty state titled as the
// user knows the page (its tab, its module, its menu entry), never the
// route's class name; the factory of the tree gives such a page for every
// route that needs no arguments and has no screen of its own.
TEST(RoutePagesTest, EveryRouteWithoutAScreenShowsTheEmptyStateWithItsTitle) {
  std::vector<std::string> names;
  collectRouteNames(appRoutes(), names);
  ASSERT_GT(names.size(), 40u);
  ProviderContainer container;
  const auto pages = defaultRoutePages();
  int placeholders = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string title = routeTitle(name);
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title.find("Route"), std::string::npos) << title;
    const auto placeholder = placeholderPage(name);
    EXPECT_EQ(placeholder->get_name(), "placeholder-" + name);
    EXPECT_NE(widgettest::findAs<EmptyState>(*placeholder, "placeholder-empty"), nullptr);
    EXPECT_EQ(widgettest::labelTextOf(*placeholder, "empty-state-title"), title);

    ASSERT_TRUE(pages.contains(name));
    if (isFirstRunRoute(name) || name == "RootRoute" || name == "UserProfileRoute" || name == "AdminDebugRoute" ||
        name == "UserManualRoute" || name == "SupportRoute" || name == "TermsRoute" || name == "PrivacyRoute") {
      continue;  // real screens
    }
    const auto page = pages.at(name)(container, std::any());
    EXPECT_EQ(page->get_name(), "placeholder-" + name);
    EXPECT_EQ(widgettest::labelTextOf(*page, "empty-state-title"), title);
    ++placeholders;
  }
  EXPECT_GT(placeholders, 30);
}

// Every tab's page made wide and then narrow again, as a window dragged
// large and back: what the wide layout asked for must not hold the page's
// minimum width.
TEST(RoutePagesTest, EveryTabsPageShrinksBackAfterItWasWide) {
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "pages.sqlite").string()));
  {
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    container.read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "admin-id", .name = "admin", .role = UserRole::admin});
    std::vector<std::string> names;
    for (const RouteNode* hub : {findRoute("RootRoute")})
      for (const RouteNode& node : hub->children) {
        names.push_back(node.name);
        for (const RouteNode& child : node.children) names.push_back(child.name);
      }
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      widgettest::TestWindow window(800, 700);
      auto page = tabPage(container, name);
      window.show(*page);
      widgettest::waitForLayout(window.window());
      int narrowMinimum = 0, natural = 0;
      page->get_preferred_width(narrowMinimum, natural);
      const int narrow = std::max(narrowMinimum, 640);
      window.resize(1900, 1000);
      widgettest::waitForLayout(window.window());
      // A user drags the corner on: each step asks for the narrow width again.
      for (int step = 0; step < 3 && page->get_allocated_width() > narrow; ++step) {
        window.resize(narrow, 700);
        widgettest::waitForLayout(window.window());
      }
      EXPECT_LE(page->get_allocated_width(), narrow) << "its minimum when narrow: " << narrowMinimum;
    }
  }
  testing::runUntilComplete(database->close());
}

}  // namespace
}  // namespace tarvex
