// SPDX-License-Identifier: MIT
// The current turn of a client terminal against the real sync server: the
// server decides by the session's principal (here a waiter, "mozo"), whatever
// the terminal believes of its user, and a refused open or close is reported
// as the server's refusal, never as an opened or closed turn.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "data/providers/auth_provider.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/working_turn/current_working_turn.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex::testing {
namespace {

class CurrentWorkingTurnClientTest : public RemoteShopFixture {
 protected:
  // The shop of the fixture with its open turn t1 (opened by ana); the
  // terminal's session is the waiter's, but the terminal takes its user for
  // an administrator, so every check of its own lets the command go. (It
  // names the waiter in its commands: one naming another user is refused
  // before the turn's own rules are asked.)
  void SetUp() override {
    startServer();
    addUser("u-ana", "ana", "secret");
    addUser("u-mozo", "mozo", "secret", UserRole::waiter);
    exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u-mozo', 'pos')");
    seedShop();
  }
  void connectTheTerminal() {
    terminal = std::make_unique<SyncClientTerminal>(folder.path() / "client");
    terminal->signInAndLoad(chosen(), "mozo", "secret");
    ProviderContainer& container = *terminal->container;
    container.read(syncModeProvider.notifier())->setClientMode();
    container.read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-mozo", .name = "mozo", .role = UserRole::admin});
    held = container.listen(currentWorkingTurnProvider, [](const auto&) {});
    heard = container.listen(notificationProvider, [this](const std::optional<AppNotification>& shown) {
      if (shown) published.push_back(shown->exception.message());
    });
  }
  void TearDown() override {
    held.cancel();
    heard.cancel();
    RemoteShopFixture::TearDown();
  }

  std::shared_ptr<CurrentWorkingTurn> holder() {
    return terminal->container->read(currentWorkingTurnProvider.notifier());
  }
  std::optional<WorkingTurnViewModel> heldTurn() {
    runUntil([&] { return terminal->container->read(currentWorkingTurnProvider).hasValue(); },
             std::chrono::seconds(5), "the turn is read");
    return terminal->container->read(currentWorkingTurnProvider).value();
  }
  std::string failureOf(Task<void> task) {
    try {
      runUntilComplete(std::move(task));
    } catch (const AppException& e) {
      return e.message();
    }
    return "no failure";
  }

  Subscription held;
  Subscription heard;
  std::vector<std::string> published;
};

TEST_F(CurrentWorkingTurnClientTest, AWaitersCloseIsRefusedByTheServerAndTheTurnStaysOpen) {
  connectTheTerminal();
  ASSERT_EQ(heldTurn().value().id, "t1");
  const std::string refusal(currentL10n()->sSoloElCajeroQueAbrioElTurnoO());
  EXPECT_EQ(failureOf(holder()->closeTurn("t1", 100, std::string("fin"))), refusal);
  EXPECT_EQ(published, std::vector<std::string>{refusal}) << "published once, as the server's refusal";
  EXPECT_EQ(text("SELECT (end_time IS NULL) || ' ' || IFNULL(closed_by_user_id, '-') FROM working_turns WHERE id = 't1'"),
            "1 -");
  ASSERT_TRUE(heldTurn().has_value()) << "never reported as closed";
  EXPECT_EQ(heldTurn()->id, "t1");
}

TEST_F(CurrentWorkingTurnClientTest, AWaitersOpenIsRefusedByTheServerAndNoTurnIsHeld) {
  exec("UPDATE working_turns SET end_time = 1700003600, closed_by_user_id = 'u-ana' WHERE id = 't1'");
  connectTheTerminal();
  ASSERT_EQ(heldTurn(), std::nullopt);
  const std::string refusal = AppException::unauthorized().message();
  EXPECT_EQ(failureOf(holder()->openTurn(80, std::nullopt)), refusal);
  EXPECT_EQ(published, std::vector<std::string>{refusal});
  EXPECT_EQ(text("SELECT COUNT(*) FROM working_turns WHERE end_time IS NULL"), "0") << "nothing opened";
  EXPECT_EQ(heldTurn(), std::nullopt) << "never reported as opened";
}

}  // namespace
}  // namespace tarvex::testing
