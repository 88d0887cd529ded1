// SPDX-License-Identifier: MIT
#pragma once
// One client terminal against the test sync server: a folder of its own
// (database file, preferences and image cache), a ProviderContainer of its own with the
// session holder, quiet discovery, and a ManualClock of its own, so that one
// terminal's connection can break while another's stays up. Counts the
// snapshots and delta pages that end after signInAndLoad(). The machine's
// network is a fed source (`connectivity`) that changes only when the test says.
// Its new rows take counted ids, a series of its own for each terminal of the
// test, so what a screen shows of them is the same on every run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/fed_connectivity.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/quiet_discovery.h"
#include "network/providers/remote_image_providers.h"
#include "network/providers/sync_inbound.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/steady_database.h"

namespace tarvex::testing {

class SyncClientTerminal {
 public:
  /// `extra` overrides come first, so they win over the terminal's own.
  explicit SyncClientTerminal(const std::filesystem::path& folder, std::vector<Override> extra = {})
      : database(std::make_shared<AppDatabase>(terminalOptions(created(folder) / "client_database.sqlite"))) {
    const std::filesystem::path prefs = folder / "prefs";
    std::vector<Override> own{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        quietDiscovery(clock),
        syncClientOptionsProvider.overrideWithValue(SyncClientOptions{.clock = clock, .locale = [] { return "es"; }}),
        remoteImageServiceSettingsProvider.overrideWithValue(
            RemoteImageServiceSettings{.applicationSupportFolder = folder / "support", .http = {}}),
        networkConnectivityProvider.overrideWithValue(std::shared_ptr<NetworkConnectivity>(connectivity)),
        userFoldersProvider.overrideWithValue(UserFolders{
            .applicationSupport = (folder / "support").string(), .documents = std::nullopt, .temporary = std::nullopt}),
    };
    for (Override& override : own) extra.push_back(std::move(override));
    container = std::make_unique<ProviderContainer>(std::move(extra));
  }

  ~SyncClientTerminal() {
    watching_.cancel();
    container.reset();
    runFor(std::chrono::milliseconds(50));  // the closing handshakes
    runUntilComplete(database->close());
  }

  SyncClientTerminal(const SyncClientTerminal&) = delete;
  SyncClientTerminal& operator=(const SyncClientTerminal&) = delete;

  std::shared_ptr<SyncClientNotifier> holder() { return container->read(syncClientProvider.notifier()); }
  SyncClientSession session() { return container->read(syncClientProvider); }

  /// Connected to `server`, signed in and loaded by snapshot.
  void signInAndLoad(const ChosenSyncServer& server, const std::string& user, const std::string& password) {
    runUntilComplete(holder()->connect(server));
    runUntilComplete(holder()->remoteLogin(user, password));
    runUntilComplete(holder()->syncInitialData());
    watching_ = holder()->connection()->messageStream().listen([this](const SyncMessageV2& m) {
      if (m.type == SyncMessageV2Type::snapshotEnd) ++snapshots;
      if (m.type == SyncMessageV2Type::deltaResponse) ++deltaPages;
    });
  }

  /// The connection breaks (its pong is not read in time) and waits to come back by itself.
  void breakConnection() {
    clock->advance(SyncClient::kPingInterval);
    clock->advance(SyncClient::kPongDeadline);
    ASSERT_EQ(holder()->connection()->state(), SyncClientState::reconnecting);
  }
  /// The 2 s of the reconnection pass; returns once connected again.
  void reconnect() {
    clock->advance(std::chrono::seconds(2));
    runUntil([&] { return holder()->connection()->state() == SyncClientState::connected; },
             std::chrono::seconds(5), "the reconnection");
  }
  /// Connected, with no change event, delta or snapshot still being applied.
  bool settled() {
    return session().state == SyncClientState::connected && holder()->inbound()->idle() &&
           !holder()->inbound()->snapshotInProgress();
  }

  /// The first column of the first row of the replica as text ("" for none or NULL).
  std::string text(const std::string& sql) {
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<FedConnectivity> connectivity = std::make_shared<FedConnectivity>();
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
  int snapshots = 0;
  int deltaPages = 0;

 private:
  static AppDatabase::Options terminalOptions(const std::filesystem::path& file) {
    static std::atomic<std::uint32_t> terminals{0};
    AppDatabase::Options options{file.string(), nullptr, false};
    options.newId = countedIds(++terminals);
    return options;
  }

  static std::filesystem::path created(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
  }

  Subscription watching_;
};

}  // namespace tarvex::testing
