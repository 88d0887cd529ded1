// SPDX-License-Identifier: MIT
// A shift kept on a client terminal: the cashier signs in through the server,
// opens the turn from the till's own page and closes it from the bar's turn
// control, both through the server, whose database holds the turn with the
// cashier as opener and closer. A waiter on the same terminal is refused: the
// terminal says so, and a command the waiter's terminal sends anyway is
// refused by the server with its own text.
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include <string>
#include <vector>

#include "core/l10n/app_exception.h"
#include "features/support/usable_wait.h"
#include "features/support/frame_wait.h"
#include "features/support/two_devices.h"
#include "features/support/widget_harness.h"
#include "repositories/users/users_repository.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

class ShiftTwoDevicesTest : public widgettest::TwoDevicesFixture {
 protected:
  /// The administrator hires a cashier and a waiter, both with the till.
  void hireTheStaff() {
    auto users = server->container().read(usersRepositoryProvider);
    for (const auto& [id, name, password, role] :
         {std::tuple{"u-caja", "Caja", "caja-1", UserRole::cashier}, std::tuple{"u-mozo", "Mozo", "mozo-1", UserRole::waiter}}) {
      User user{.id = id, .name = name, .password = password, .role = role};
      auto write = users->createWithAccess(user, {TarvexModules::pos}, {}, UserCreation::any);
      ASSERT_TRUE(runUntilComplete(std::move(write)).success) << name;
    }
  }
  std::vector<std::string> serverTurns() {
    return testing::tableRowsText(*server->database, "working_turns",
                                  "opened_by_user_id, closed_by_user_id, initial_cash, declared_cash, "
                                  "end_time IS NOT NULL AS ended");
  }
  void press(const std::string& name) { widgettest::clickWhenUsable(client->win(), name); }
};

TEST_F(ShiftTwoDevicesTest, ACashierOpensAndClosesTheTurnThroughTheServerAndAWaiterIsRefused) {
  startServerWithAdministrator("Jefe", "clave-1");
  ASSERT_NO_FATAL_FAILURE(hireTheStaff());
  joinClientToServer();
  client->signIn("Caja", "caja-1");

  // The till says no turn is open and opens one; Enter in the counted cash sends it.
  Gtk::Widget& refused = client->shown("root-tab-refused");
  widgettest::waitForLayout(client->win());
  clickCentre(*findByName(refused, "empty-state-action"));
  client->shown("open-turn-cash");
  findAs<Gtk::Entry>(client->win(), "open-turn-cash")->set_text("");
  client->typeInto("open-turn-cash", "80");
  widgettest::pressKey(client->win(), GDK_KEY_Return);
  client->shown("sales-screen");
  ASSERT_TRUE(runUntil([&] { return serverTurns().size() == 1; }));
  EXPECT_EQ(serverTurns(), std::vector<std::string>{"opened_by_user_id='u-caja'; closed_by_user_id=NULL; "
                                                    "initial_cash=80.000000; declared_cash=NULL; ended=0; "});

  // The bar's turn control closes it, counted as expected.
  widgettest::waitForLayout(client->win());
  clickCentre(*findByName(client->shown("app-bar-desktop"), "shift-button"));
  client->typeInto("close-turn-cash", "80");
  press("close-turn-submit");
  ASSERT_TRUE(runUntil([&] { return serverTurns().front().find("ended=1") != std::string::npos; }))
      << serverTurns().front();
  EXPECT_EQ(serverTurns(), std::vector<std::string>{"opened_by_user_id='u-caja'; closed_by_user_id='u-caja'; "
                                                    "initial_cash=80.000000; declared_cash=80.000000; ended=1; "});
  client->shown("root-tab-refused");

  // The waiter: the terminal refuses the opening it is asked for ...
  client->signOut("startup-client-card");
  rejoinLastServer();
  client->signIn("Mozo", "mozo-1");
  Gtk::Widget& waiters = client->shown("root-tab-refused");
  widgettest::waitForLayout(client->win());
  clickCentre(*findByName(waiters, "empty-state-action"));
  client->shown("open-turn-cash");
  findAs<Gtk::Entry>(client->win(), "open-turn-cash")->set_text("");
  client->typeInto("open-turn-cash", "5");
  widgettest::pressKey(client->win(), GDK_KEY_Return);
  const std::string unauthorized = AppException::unauthorized().message();
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(client->app->overlay(), unauthorized) >= 1; }));
  EXPECT_EQ(widgettest::countVisibleLabels(client->app->overlay(), AppException::unknown().message()), 0);
  widgettest::waitForLayout(client->win());
  widgettest::saveScreenshot(client->win(), "client_waiter_open_turn_refused.png");

  // ... and the server refuses the command the waiter's terminal sends anyway
  // (under the waiter's own name: one naming another user is refused before).
  WorkingTurn turn{.openedByUserId = "u-mozo", .startTime = DateTime::now(), .initialCash = 5};
  auto sending = client->container().read(workingTurnRepositoryProvider)->create(turn);
  const CommandResult result = runUntilComplete(std::move(sending), std::chrono::seconds(10));
  EXPECT_FALSE(result.success);
  EXPECT_THAT(result.errorMessage.value_or("<none>"), ::testing::EndsWith(unauthorized));  // after its kind's prefix
  EXPECT_EQ(serverTurns().size(), 1u) << "nothing opened";
}

}  // namespace
}  // namespace tarvex
