// SPDX-License-Identifier: MIT
// The navigator's guards over a real database: a refused route leaves the
// screen as it was and says why through the notification holder, and a
// sign-out runs the guards of the pages on the stack again.
#include <gtest/gtest.h>

#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/support/widget_harness.h"
#include "presentation/auth/auth.h"
#include "presentation/notifications/notification_notifier.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::runUntil;
using Names = std::vector<std::string>;

// Runs a real StackNavigator on a container whose preferences and database live in a temporary
// folder, and pushes routes by name. Guards work asynchronously, so a test waits for settled()
// before it reads stackNames(). The fixture listens to the notification holder and appends the
// kind of each refusal to one list, which lets a test check the reasons in the order of its
// pushes. Escape is tested with real key presses on a mapped window.
class NavigatorGuardsTest : public ::testing::Test {
 protected:
  NavigatorGuardsTest() {
    // Captured by value in the override below, because the store may be opened after this
    // constructor has returned and the local is gone.
    const std::filesystem::path prefs = folder.path() / "prefs";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        databaseProvider.overrideWithValue(database)});
    navigator = std::make_unique<StackNavigator>(*container, window.overlay());
    // The holder can also report that it is empty. Only a present notification is recorded.
    notifications = container->listen(notificationProvider, [this](const std::optional<AppNotification>& n) {
      if (n) refusals.push_back(n->exception.kind());
    });
  }
  // Taken down in order of dependence: the listener first, then the navigator, which was built on
  // the container, then the container, and last the database, whose close is run to its end.
  ~NavigatorGuardsTest() override {
    notifications.cancel();
    navigator.reset();
    container.reset();
    testing::runUntilComplete(database->close());
  }

  // The modules are granted explicitly along with the role. A failed ASSERT leaves only this
  // method, and the calling test goes on.
  void signIn(const std::string& name, UserRole role, std::vector<TarvexModules> modules) {
    auto dao = container->read(usersDaoProvider);
    testing::runUntilComplete(dao->createUser(UsersCompanion::insert(name, "pw", {.role = role}), modules));
    testing::runUntilComplete(container->read(signInProvider.notifier())->login(name, "pw"));
    ASSERT_TRUE(container->read(signInProvider.notifier())->state().signedIn());
  }
  bool settled() { return !navigator->navigating(); }

  // Declared first so that the database path can be built from it, and so that it is destroyed
  // after the database and the container.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  widgettest::TestWindow window{1024, 700};
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<StackNavigator> navigator;
  std::vector<AppExceptionKind> refusals;
  Subscription notifications;
};

TEST_F(NavigatorGuardsTest, RefusedRoutesSayWhyAndLeaveTheStackAsItWas) {
  navigator->start();
  ASSERT_TRUE(runUntil([&] { return navigator->stackNames() == Names{"StartupModeRoute"}; }));
  signIn("Mesa", UserRole::waiter, {TarvexModules::pos, TarvexModules::comandas});
  ASSERT_TRUE(runUntil([&] { return settled(); }));

  // A page open to a waiter is put on the stack first, so that a refusal has more than the start
  // page to leave alone.
  navigator->push("UserProfileRoute");
  ASSERT_TRUE(runUntil([&] { return settled() && navigator->stackNames().size() == 2; }));
  EXPECT_EQ(navigator->stackNames(), (Names{"StartupModeRoute", "UserProfileRoute"}));

  for (const char* refused : {"StocksRoute", "DashboardRoute", "PosRoute", "AdminDebugRoute"}) {
    navigator->push(refused);
    // Waiting after each push keeps the refusals in the order of the routes.
    ASSERT_TRUE(runUntil([&] { return settled(); })) << refused;
  }
  // Stocks and dashboard were not granted to the waiter. PosRoute was, and fails for a different
  // reason: no working turn is open.
  EXPECT_EQ(refusals, (std::vector<AppExceptionKind>{AppExceptionKind::unauthorized, AppExceptionKind::unauthorized,
                                                     AppExceptionKind::noOpenWorkingTurn,
                                                     AppExceptionKind::unauthorized}));
  EXPECT_EQ(navigator->stackNames(), (Names{"StartupModeRoute", "UserProfileRoute"}));

  // This granted module opens with no working turn, unlike PosRoute, and makes the stack three
  // deep before the sign-out.
  navigator->push("ComandasRoute");
  ASSERT_TRUE(runUntil([&] { return settled() && navigator->stackNames().size() == 3; }));

  // Signed out in local mode: the pages that need a user go from under the
  // choice of mode, which stays the only one.
  testing::runUntilComplete(container->read(signInProvider.notifier())->logout());
  ASSERT_TRUE(runUntil([&] { return settled(); }));
  EXPECT_EQ(navigator->stackNames(), Names{"StartupModeRoute"});
}

TEST_F(NavigatorGuardsTest, EscapeClosesTheTopPageButNotTheLastAndNotUnderADialog) {
  navigator->start();
  ASSERT_TRUE(runUntil([&] { return navigator->stackNames() == Names{"StartupModeRoute"}; }));
  signIn("Ana", UserRole::admin, {TarvexModules::dashboard});
  ASSERT_TRUE(runUntil([&] { return settled(); }));
  window.window().show_all();
  // Key presses are sent to the window, so it has to be on the screen first.
  ASSERT_TRUE(runUntil([&] { return window.window().get_mapped(); }));
  navigator->push("UserProfileRoute");
  ASSERT_TRUE(runUntil([&] { return settled() && navigator->stackNames().size() == 2; }));

  // A dialog over the page takes Escape itself: the page stays.
  showBinaryDialog(*navigator->topPage(), BinaryDialogOptions{.title = "Pregunta", .message = "¿Seguro?"});
  widgettest::pump();
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  EXPECT_EQ(navigator->stackNames(), (Names{"StartupModeRoute", "UserProfileRoute"}));

  // The dialog used up the first Escape and is gone, so this one reaches the page.
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return navigator->stackNames().size() == 1; }));
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  EXPECT_EQ(navigator->stackNames(), Names{"StartupModeRoute"});
}

}  // namespace
}  // namespace tarvex
