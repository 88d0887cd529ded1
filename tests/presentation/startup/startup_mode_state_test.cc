// SPDX-License-Identifier: MIT
#include "presentation/startup/startup_mode_state.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::bindPlainSocket;
using testing::runUntilComplete;

// A device at its first launch: a real database file, preferences in a
// folder of their own and the real sync server on a free port.
class StartupModeStateTest : public ::testing::Test {
 protected:
  // Builds the options before the container, which receives them as an override. The clock is
  // shared by the web socket and the announcement, so their timers move just when a test advances
  // it.
  StartupModeStateTest() {
    SyncServerOptions options;
    options.webSocket.port = port;
    options.webSocket.dataFolder = folder.path() / "data";
    options.webSocket.clock = clock;
    // Port 0 lets the system pick a free one, so parallel runs do not collide.
    options.announcement.listenPort = 0;
    options.announcement.clock = clock;
    // With no interfaces and a send that does nothing, no announcement leaves the machine.
    options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
    const std::filesystem::path prefs = folder.path() / "prefs";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        databaseProvider.overrideWithValue(database), syncServerOptionsProvider.overrideWithValue(options)});
    // The callback receives true for a server start and false for the client card; recording the
    // calls shows both the choice and how often it was reported.
    notifier = std::make_unique<StartupModeNotifier>(*container, [this](bool server) { selections.push_back(server); });
  }
  // The notifier was built on the container and goes before it; the database is closed once the
  // container's providers are gone.
  ~StartupModeStateTest() override {
    notifier.reset();
    container.reset();
    runUntilComplete(database->close());
  }

  SyncOperationMode mode() { return container->read(syncModeProvider); }
  // Reads the file on disk, so a mode that is held just in memory does not show up. Before the
  // first save there is no file, and an empty object then lets the key checks work unchanged.
  nlohmann::json savedPreferences() {
    std::ifstream in(folder.path() / "prefs" / PreferencesStore::kFileName);
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in);
  }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  // Chosen once per test and given to the server, so a test can compare it or occupy it
  // beforehand.
  int port = testing::freeTcpPort();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<StartupModeNotifier> notifier;
  std::vector<bool> selections;
};

TEST_F(StartupModeStateTest, AServerStartRunsTheServerSavesTheModeAndReportsOnce) {
  runUntilComplete(notifier->startServerMode());

  EXPECT_EQ(selections, std::vector<bool>{true});
  EXPECT_EQ(mode(), SyncOperationMode::server);
  EXPECT_TRUE(container->read(syncServerProvider).isRunning);
  EXPECT_EQ(container->read(syncServerProvider.notifier())->port(), port);
  EXPECT_EQ(savedPreferences().value("sync_mode_name", ""), "server");
  EXPECT_FALSE(notifier->state().errorText.has_value());
  // Stops the running server while the container and the main loop can still complete the task.
  runUntilComplete(container->read(syncServerProvider.notifier())->stop());
}

TEST_F(StartupModeStateTest, AFailedStartShowsWhyGoesBackToLocalAndForgetsTheSavedMode) {
  // Occupies the server's port before the start, so that the start fails.
  const int blocker = bindPlainSocket(SOCK_STREAM, port, /*reuseAddress=*/true);
  ASSERT_GE(blocker, 0);
  std::vector<StartupModeState> states;
  Subscription seen = notifier->stream().listen([&](const StartupModeState& s) { states.push_back(s); });

  runUntilComplete(notifier->startServerMode());
  // A failed start must not report a selection, or the app would move on without a server.
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(mode(), SyncOperationMode::local);
  EXPECT_FALSE(notifier->state().starting);
  ASSERT_TRUE(notifier->state().errorText.has_value());
  EXPECT_FALSE(notifier->state().errorText->empty());
  // Checked on disk, because a mode left there would still be found at the next launch.
  const nlohmann::json saved = savedPreferences();
  for (const char* key : {"sync_mode_name", "sync_mode", "sync_server_url", "sync_server_name"})
    EXPECT_FALSE(saved.contains(key)) << key;
  EXPECT_FALSE(container->read(syncServerProvider).isRunning);

  // A second attempt clears the error before it starts.
  states.clear();
  runUntilComplete(notifier->startServerMode());
  // At least the starting state and the final one; the first must already be without the old
  // error.
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front(), (StartupModeState{.starting = true, .errorText = std::nullopt}));
  EXPECT_TRUE(states.back().errorText.has_value());
  EXPECT_TRUE(selections.empty());
  ::close(blocker);
}

TEST_F(StartupModeStateTest, TheClientCardChangesOnlyTheModeInMemory) {
  notifier->chooseClientMode();
  EXPECT_EQ(selections, std::vector<bool>{false});
  EXPECT_EQ(mode(), SyncOperationMode::client);
  EXPECT_EQ(notifier->state(), StartupModeState{});
  // The choice is reported and set in memory, but nothing about the mode reaches the file.
  EXPECT_FALSE(savedPreferences().contains("sync_mode_name"));
  EXPECT_FALSE(savedPreferences().contains("sync_mode"));
}

TEST_F(StartupModeStateTest, LocalModeSetElsewhereWhileStartingEndsTheStarting) {
  bool ended = false;
  // The lambda captures nothing and takes references as parameters: captures would die with the
  // temporary lambda while the coroutine is still suspended. The referenced objects must outlive
  // the coroutine, which the wait below ensures.
  spawn([](StartupModeNotifier& holder, bool& done) -> Task<void> {
    co_await holder.startServerMode();
    done = true;
  }(*notifier, ended));
  // The coroutine has already run to its first suspension, so the start is under way without the
  // main loop having turned.
  ASSERT_TRUE(notifier->state().starting);
  // Changes the mode behind the notifier's back; the notifier must follow it at once and not wait
  // for its own start to finish.
  container->read(syncModeProvider.notifier())->setLocalMode();
  EXPECT_FALSE(notifier->state().starting);
  testing::runUntil([&] { return ended; }, std::chrono::seconds(5), "the start did not end");
  // The start ran on after the mode changed, so the server is stopped in case it came up.
  runUntilComplete(container->read(syncServerProvider.notifier())->stop());
}

}  // namespace
}  // namespace tarvex
