// SPDX-License-Identifier: MIT
// The fixed-expense generator of a client terminal, over the real sync
// server: the terminal asks, the server books what is due once, and the
// terminal announces what its request booked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/platform/desktop_notifications.h"
#include "data/models/fixed_expense_schedule.h"
#include "presentation/fixed_expenses/fixed_expense_generator.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex::testing {
namespace {

class ClientGeneratorDesktop final : public DesktopNotifications {
 public:
  void show(const std::string&, const std::string&) override {}
  Task<void> notify(DesktopNotification notification) override {
    shown.push_back(std::move(notification));
    co_return;
  }
  std::vector<DesktopNotification> shown;
};

class FixedExpenseGeneratorClientTest : public RemoteShopFixture {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    startShop();
    terminal = std::make_unique<SyncClientTerminal>(
        folder.path() / "client",
        std::vector<Override>{desktopNotificationsProvider.overrideWithValue(std::shared_ptr<DesktopNotifications>(desktop))});
    terminal->signInAndLoad(chosen(), "ana", "secret");
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
  }
  void TearDown() override {
    RemoteShopFixture::TearDown();
    setDefaultLocaleName("es");
  }
  int run() { return runUntilComplete(terminal->container->read(fixedExpenseGeneratorProvider)->run()); }

  std::shared_ptr<ClientGeneratorDesktop> desktop = std::make_shared<ClientGeneratorDesktop>();
};

TEST_F(FixedExpenseGeneratorClientTest, TheServerBooksWhatIsDueOnceAndTheTerminalThatAskedAnnouncesIt) {
  // Created two days before the server's time with one booking a day at
  // midnight: yesterday's and today's are due.
  const DateTime created = DateTime::fromSeconds(serverNow().secondsSinceEpoch() - 2 * 86400);
  const FixedExpense daily{.id = "luz",
                           .category = "Luz",
                           .description = "Contador",
                           .amount = 12.5,
                           .userId = "u-ana",
                           .frequency = FixedExpenseFrequency::daily,
                           .frequencyInterval = 1,
                           .scheduleData = R"({"hours":[0]})",
                           .lastGeneratedDate = std::nullopt,
                           .endDate = std::nullopt,
                           .active = true,
                           .createdAt = created};
  ASSERT_TRUE(runUntilComplete(terminal->container->read(fixedExpenseRepositoryProvider)->create(daily)).success);

  EXPECT_EQ(run(), 2);
  EXPECT_EQ(count("expenses"), 2);
  EXPECT_EQ(text("SELECT group_concat(DISTINCT description) FROM expenses"), "Contador (recurring)");
  ASSERT_EQ(desktop->shown.size(), 1u);
  EXPECT_EQ(desktop->shown[0].body, currentL10n()->sSeGeneraronArg0GastosFijos(2));

  // Booked: the next run books nothing and announces nothing.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(count("expenses"), 2);
  EXPECT_EQ(desktop->shown.size(), 1u);
}

}  // namespace
}  // namespace tarvex::testing
