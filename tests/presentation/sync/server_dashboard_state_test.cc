// SPDX-License-Identifier: MIT
// The server dashboard's state and texts: the figures' formats, the server
// started only in server mode, the uptime advancing with the clock.
#include "presentation/sync/server_dashboard_state.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/l10n/app_localizations.h"
#include "network/sync/client_info.h"
#include "presentation/sync/server_dashboard_format.h"
#include "presentation/sync/sync_screens_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntilComplete;

// Checks what the server dashboard shows and does. The first tests call the formatting functions
// with fixed values. The others build a notifier on the fixture's server device, with a manual
// clock and fixed addresses and version, then start and stop the real sync server and read the
// results back from the notifier's state.
TEST(ServerDashboardFormatTest, SizesCountsDurationsAndTimesAgo) {
  // Units step by 1024, and 1023 is the last value shown in plain bytes. 1572864 is 1.5 × 1024 ×
  // 1024, hence 1.5 MB.
  const struct {
    std::int64_t bytes;
    const char* text;
  } sizes[] = {{0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1572864, "1.5 MB"}, {3LL << 30, "3.0 GB"}};
  for (const auto& c : sizes) EXPECT_EQ(formatDashboardBytes(c.bytes), c.text) << c.bytes;
  // Counts step by 1000, unlike sizes: 1500000 / 1000000 gives 1.5M.
  const struct {
    std::int64_t count;
    const char* text;
  } counts[] = {{999, "999"}, {1000, "1.0K"}, {1500000, "1.5M"}};
  for (const auto& c : counts) EXPECT_EQ(formatDashboardCount(c.count), c.text) << c.count;
  EXPECT_EQ(formatDashboardDuration(59s), "59s");
  EXPECT_EQ(formatDashboardDuration(61s), "1m 1s");
  // 3661 = 3600 + 60 + 1, one of each unit.
  EXPECT_EQ(formatDashboardDuration(3661s), "1h 1m 1s");

  const auto l10n = currentL10n();
  EXPECT_EQ(formatDashboardTimeAgo(*l10n, 4s), l10n->syncTimeAgoNow());
  EXPECT_EQ(formatDashboardTimeAgo(*l10n, 59s), l10n->syncTimeAgoSeconds(59));
  // Whole minutes are counted, so 90 seconds give 1 and are not rounded up to 2.
  EXPECT_EQ(formatDashboardTimeAgo(*l10n, 90s), l10n->syncTimeAgoMinutes(1));
  EXPECT_EQ(formatDashboardTimeAgo(*l10n, 2h), l10n->syncTimeAgoHours(2));
}

TEST(ServerDashboardFormatTest, AConnectedDevicesLine) {
  const auto l10n = currentL10n();
  // A fixed present, passed in as an argument, keeps the elapsed times exact: the device connected
  // 61 seconds before it and was last seen 2 seconds before it.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000));
  ClientInfo device{.connectionId = "client_1",
                    .remoteAddress = "192.168.1.7",
                    .connectedAt = DateTime::fromSeconds(1'000'000 - 61),
                    .lastSeen = DateTime::fromSeconds(1'000'000 - 2),
                    .latencyMs = std::nullopt,
                    .deviceName = "Caja 2",
                    .userName = std::nullopt};
  EXPECT_EQ(connectedClientTitle(device), "Caja 2");
  // 61 seconds connected read as "1m 1s", 2 seconds since the last sign of life read as now, and
  // an unknown latency is shown as a dash.
  EXPECT_EQ(connectedClientSubtitle(*l10n, device, now),
            l10n->syncClientInfo("1m 1s", "192.168.1.7", l10n->syncTimeAgoNow(), "—"));
  device.userName = "ana";
  device.latencyMs = 12;
  EXPECT_EQ(connectedClientTitle(device), "Caja 2 · ana");
  EXPECT_NE(connectedClientSubtitle(*l10n, device, now).find("12ms"), std::string::npos);

  // With no address at all the list still has one line, the text for unknown.
  EXPECT_EQ(dashboardAddresses(*l10n, {}), std::vector<std::string>{std::string(l10n->sDesconocida())});
}

class ServerDashboardStateTest : public ::testing::Test, public testing::SyncScreensFixture {
 protected:
  // Fixed sources replace the machine's own addresses and version, so the expected texts are the
  // same everywhere. The clock is the one the server options use, and the uptime test moves it by
  // hand.
  std::shared_ptr<ServerDashboardNotifier> dashboard() {
    return std::make_shared<ServerDashboardNotifier>(
        *server.container, clock,
        ServerDashboardSources{.addresses = [] { return std::vector<std::string>{"192.168.1.20"}; },
                               .version = [] { return std::string("1.2.0+7"); },
                               .databaseSize = {}});
  }
};

TEST_F(ServerDashboardStateTest, StartingFromTheDashboardSwitchesToServerModeAndTheUptimeAdvances) {
  auto board = dashboard();
  EXPECT_EQ(server.mode(), SyncOperationMode::local);
  EXPECT_EQ(dashboardUptimeText(board->state()), "—");
  EXPECT_EQ(board->state().addresses, std::vector<std::string>{"192.168.1.20"});
  EXPECT_EQ(board->state().version, "1.2.0+7");
  // There is no fingerprint to show until the server runs, and it goes away again after the stop.
  EXPECT_FALSE(board->state().certificateFingerprint);

  runUntilComplete(board->startServer());
  EXPECT_EQ(server.mode(), SyncOperationMode::server);
  EXPECT_TRUE(board->state().server.isRunning);
  EXPECT_EQ(board->state().certificateFingerprint, serverFingerprint());
  EXPECT_EQ(dashboardUptimeText(board->state()), "0s");
  // Moving the manual clock is enough for the uptime to change; the test does not really wait 61
  // seconds.
  clock->advance(61s);
  EXPECT_EQ(dashboardUptimeText(board->state()), "1m 1s");

  runUntilComplete(board->stopServer());
  EXPECT_EQ(dashboardUptimeText(board->state()), "—");
  EXPECT_FALSE(board->state().certificateFingerprint);
}

TEST_F(ServerDashboardStateTest, AFailedStartGoesBackToTheModeTheDeviceHad) {
  // A plain socket takes the server's port first, so that the start below fails.
  const int holder = testing::bindPlainSocket(SOCK_STREAM, port, /*reuseAddress=*/true);
  ASSERT_GE(holder, 0);
  auto board = dashboard();

  EXPECT_ANY_THROW(runUntilComplete(board->startServer()));
  // Starting switches the device to server mode, as the previous test shows, so a failure has to
  // bring back the earlier mode, here local.
  EXPECT_EQ(server.mode(), SyncOperationMode::local);
  EXPECT_FALSE(board->state().server.isRunning);
  ::close(holder);
}

TEST_F(ServerDashboardStateTest, ANameOfBlanksIsStoredEmpty) {
  auto board = dashboard();
  runUntilComplete(board->saveServerName("   "));
  EXPECT_EQ(board->state().localServerName, std::string());
  // Blanks are trimmed at the ends, while the one between the words stays.
  runUntilComplete(board->saveServerName("  Caja principal "));
  EXPECT_EQ(board->state().localServerName, "Caja principal");
}

}  // namespace
}  // namespace tarvex
