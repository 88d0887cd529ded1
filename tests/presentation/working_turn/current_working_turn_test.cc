// SPDX-License-Identifier: MIT
#include "presentation/working_turn/current_working_turn.h"

#include <gtest/gtest.h>

#include "data/daos/working_turns_dao.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/working_turn/cash_reconciliation.h"
#include "support/database_rows.h"
#include "../comandas/comandas_fixture.h"

namespace tarvex {
namespace {

using testing::ComandasFixture;

// A shop in local mode without an open turn, whose published errors are counted.
class CurrentWorkingTurnTest : public ::testing::Test {
 protected:
  // Both subscriptions last as long as the test. The first has an empty callback, as the tests
  // read the state themselves; the second keeps the message of each notification shown, in order,
  // and skips the empty state.
  CurrentWorkingTurnTest() {
    held = f.container->listen(currentWorkingTurnProvider, [](const auto&) {});
    heard = f.container->listen(notificationProvider, [this](const std::optional<AppNotification>& shown) {
      if (shown) published.push_back(shown->exception.message());
    });
  }

  std::shared_ptr<CurrentWorkingTurn> holder() { return f.container->read(currentWorkingTurnProvider.notifier()); }
  CurrentWorkingTurnState state() { return f.container->read(currentWorkingTurnProvider); }
  // Waits until the provider has a value and returns it, which may be nullopt. Tests also call it
  // for the wait alone, after a sign-in and before the next command. It only reads; f.openTurn()
  // is the one that puts an open turn in the shop.
  std::optional<WorkingTurnViewModel> openTurn() {
    testing::runUntil([&] { return state().hasValue(); }, testing::kDefaultTimeout, "the turn is read");
    return state().value();
  }
  // Turns the outcome into text so that one EXPECT_EQ covers success and refusal. Only
  // AppException is caught: another exception type leaves the helper and fails the test.
  std::string failureOfOpen(double cash) {
    try {
      testing::runUntilComplete(holder()->openTurn(cash, std::nullopt));
    } catch (const AppException& e) {
      return e.message();
    }
    return "no failure";
  }
  std::string failureOfClose(const std::string& turnId, double declared) {
    try {
      // The note "fin" goes with each close made here and is looked for in the stored row later.
      testing::runUntilComplete(holder()->closeTurn(turnId, declared, std::string("fin")));
    } catch (const AppException& e) {
      return e.message();
    }
    return "no failure";
  }
  // The type is compared as stored, so a closing snapshot is asked for as "final_", with the
  // underscore.
  int snapshots(const std::string& turnId, const std::string& type) {
    return static_cast<int>(testing::selectOn(*f.database,
                                              "SELECT id FROM working_turn_inventory_snapshots WHERE working_turn_id = '" +
                                                  turnId + "' AND snapshot_type = '" + type + "'")
                                .size());
  }

  // Declared before the subscriptions, so it is destroyed after them and they end while its
  // container still exists.
  ComandasFixture f{{}, /*openTurn=*/false};
  Subscription held;
  Subscription heard;
  std::vector<std::string> published;
};

TEST_F(CurrentWorkingTurnTest, NobodySignedInHoldsNoTurnAndASignInReadsTheOpenOne) {
  EXPECT_EQ(openTurn(), std::nullopt);
  f.openTurn();
  EXPECT_EQ(openTurn(), std::nullopt) << "without a user the repository is not asked";
  f.signIn("leo", UserRole::waiter);
  // Waiting for hasValue() alone could end at once on the nullopt held before the sign-in, so the
  // condition also asks for a turn in it. The wait after signing out is the reverse: a value that
  // is empty.
  testing::runUntil([&] { return state().hasValue() && state().value(); }, testing::kDefaultTimeout,
                    "a waiter reads the open turn");
  EXPECT_EQ(openTurn()->id, "turn");
  EXPECT_EQ(openTurn()->openedByUserId, "ana");
  f.signOut();
  testing::runUntil([&] { return state().hasValue() && !state().value(); }, testing::kDefaultTimeout,
                    "signing out forgets the turn");
}

TEST_F(CurrentWorkingTurnTest, OpeningFollowsTheRoleAndTheOneOpenTurnRule) {
  f.signIn("leo", UserRole::waiter);
  EXPECT_EQ(failureOfOpen(50), AppException::unauthorized().message());
  f.signIn("ana", UserRole::cashier);
  // Lets the read started by the new sign-in finish before the opening is asked for.
  openTurn();
  EXPECT_EQ(failureOfOpen(0), "no failure") << "an opening cash of 0 is valid";
  const std::optional<WorkingTurnViewModel> opened = openTurn();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->openedByUserId, "ana");
  EXPECT_EQ(opened->initialCash, 0);
  EXPECT_EQ(snapshots(opened->id, "initial"), 1);
  // The turn opened with 0 is still open, so the same cashier is now refused by the one-turn rule
  // and not by the role.
  EXPECT_EQ(failureOfOpen(10), "There is already an open shift");
  EXPECT_EQ(openTurn(), opened) << "a refused opening leaves the state as it was";
  // Three openings were tried: the waiter's and the second one of ana failed, the one between them
  // succeeded and must add nothing to the list.
  EXPECT_EQ(published, (std::vector<std::string>{AppException::unauthorized().message(),
                                                  "There is already an open shift"}))
      << "every failure is published once";
}

TEST_F(CurrentWorkingTurnTest, ClosingChecksTheRightsThenThePendingOrdersThenCloses) {
  f.openTurn();  // opened by ana
  f.signIn("leo", UserRole::cashier);
  const std::string turnId = openTurn().value().id;
  // Of the three orders, the pendiente and the listo ones count as pending and the entregado one
  // does not, which gives the 2 in the refusal below.
  const std::string cooking = f.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  const std::string ready = f.addComanda("bar", {"cola"}, ComandaStatus::listo);
  f.addComanda("kitchen", {"fries"}, ComandaStatus::entregado);

  EXPECT_EQ(failureOfClose(turnId, 10), "Only the cashier who opened the shift or a supervisor can close it")
      << "the rights come before the pending orders";
  f.signIn("ana", UserRole::cashier);
  openTurn();
  // Two orders are still pending here, so this answer also shows that the turn id is compared
  // before the orders are counted.
  EXPECT_EQ(failureOfClose("another", 10), AppException::noOpenWorkingTurn().message());
  EXPECT_EQ(failureOfClose(turnId, 10), "Cannot close the shift: 2 pending order(s)");
  // Cancelling one and delivering the other brings the pending count from 2 to 0, each by a
  // different final status.
  f.setStatus(cooking, ComandaStatus::cancelado);
  f.setStatus(ready, ComandaStatus::entregado);
  f.signIn("sol", UserRole::manager);
  openTurn();
  EXPECT_EQ(failureOfClose(turnId, 12.5), "no failure") << "a manager closes any turn";
  // Read through state() and not openTurn(), so there is no wait in which a later report could
  // make the check pass.
  EXPECT_EQ(state().value(), std::nullopt) << "closed at once, before the stream reports it";
  EXPECT_EQ(testing::tableRowsText(*f.database, "working_turns", "closed_by_user_id, declared_cash, notes",
                                   "id = '" + turnId + "'"),
            std::vector<std::string>{"closed_by_user_id='sol'; declared_cash=12.500000; notes='fin'; "});
  EXPECT_EQ(snapshots(turnId, "final_"), 1);
  EXPECT_EQ(failureOfClose(turnId, 12.5), AppException::noOpenWorkingTurn().message()) << "closing again";
}

// The scope is destroyed at the end of the block with the close still under way. The test expects
// such a close to leave the turn open and to publish nothing, so that a later close of the same
// turn succeeds.
TEST_F(CurrentWorkingTurnTest, ACloseWhoseCallerWentAwayIsNoError) {
  f.openTurn();
  f.signIn("ana", UserRole::cashier);
  const std::string turnId = openTurn().value().id;
  {
    AsyncScope caller;  // the dialog that asked, closed while the close runs
    caller.spawn(holder()->closeTurn(turnId, 5, std::nullopt));
  }
  // The read the close was waiting for comes back to nobody.
  testing::runUntilComplete(f.database->workingTurnsDao().getOpenWorkingTurn());
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(published.empty()) << published.front();
  EXPECT_EQ(failureOfClose(turnId, 5), "no failure") << "the turn is still there to close";
  EXPECT_TRUE(published.empty());
}

// Doubles cannot hold most cent amounts exactly: 0.3 - 0.29 comes out slightly above 0.01 and
// would miss a tolerance of 0.01, and 0.1 + 0.2 is not equal to 0.3. Counted in cents these are 30
// - 29 = 1 and 30 - 30 = 0, both balanced. The tolerance is inclusive: 318 against 320 with
// tolerance 2 balances, 317.99 is a shortage of 2.01.
TEST(CashReconciliationTest, DifferencesAreComparedInCents) {
  struct Case {
    double expected, tolerance;
    std::optional<double> declared;
    std::optional<CashReconciliation> result;
  };
  const Case cases[] = {
      {320, 0, std::nullopt, std::nullopt},
      {320, 0, 320, CashReconciliation{0, true, CashDifferenceKind::balanced}},
      {320, 2, 318, CashReconciliation{-2, true, CashDifferenceKind::balanced}},
      {320, 2, 317.99, CashReconciliation{-2.01, false, CashDifferenceKind::shortage}},
      {320, 0, 330, CashReconciliation{10, false, CashDifferenceKind::surplus}},
      {0.03, 0, 0.02, CashReconciliation{-0.01, false, CashDifferenceKind::shortage}},
      {0.3, 0.01, 0.29, CashReconciliation{-0.01, true, CashDifferenceKind::balanced}},
      {0.1 + 0.2, 0, 0.3, CashReconciliation{0, true, CashDifferenceKind::balanced}},
  };
  for (const Case& c : cases) {
    // The -1 only stands in the failure text for a case without a counted amount; the function
    // itself gets the nullopt and must return no result.
    EXPECT_EQ(reconcileCash(c.expected, c.tolerance, c.declared), c.result)
        << c.expected << " expected, " << c.declared.value_or(-1) << " counted, tolerance " << c.tolerance;
  }
  EXPECT_EQ(turnMetricColumns(720), 4);
  EXPECT_EQ(turnMetricColumns(700), 2);
  EXPECT_EQ(turnMetricColumns(400), 1);
}

}  // namespace
}  // namespace tarvex
