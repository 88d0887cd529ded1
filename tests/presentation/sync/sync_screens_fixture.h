// SPDX-License-Identifier: MIT
#pragma once
// Two devices of a shop for the sync screens' state holders: a server
// device running the real sync server on a free port, and a client device,
// each with a database file and preferences of its own; neither touches the
// machine's network beyond the loopback connection between them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/preferences/preferences_store.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/quiet_discovery.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/temporary_folder.h"
#include "support/test_server_certificate.h"

namespace tarvex::testing {

struct SyncScreensDevice {
  SyncScreensDevice(const std::filesystem::path& folder, std::vector<Override> extra)
      : prefs(folder / "prefs"),
        database(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder / "my_database.sqlite").string(), nullptr, false})) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path prefsFolder = prefs;
    std::vector<Override> overrides{
        preferencesStoreProvider.overrideWith([prefsFolder](Ref) { return PreferencesStore::open(prefsFolder); }),
        databaseProvider.overrideWithValue(database)};
    for (auto& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  ~SyncScreensDevice() {
    container.reset();
    runFor(std::chrono::milliseconds(50));  // the closing handshakes
    runUntilComplete(database->close());
  }

  nlohmann::json savedPreferences() const {
    std::ifstream in(prefs / PreferencesStore::kFileName);
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in);
  }
  SyncOperationMode mode() { return container->read(syncModeProvider); }

  std::filesystem::path prefs;
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
};

inline SyncServerOptions quietServerOptions(const std::filesystem::path& dataFolder, int port,
                                            std::shared_ptr<Clock> clock) {
  SyncServerOptions options;
  options.webSocket.port = port;
  options.webSocket.dataFolder = dataFolder;
  options.webSocket.clock = clock;
  options.announcement.listenPort = 0;
  options.announcement.clock = clock;
  options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  return options;
}

class SyncScreensFixture {
 protected:
  static std::vector<Override> withOverride(std::vector<Override> overrides, Override more) {
    overrides.push_back(std::move(more));
    return overrides;
  }

  /// `serverOverrides`: more overrides of the server device (its access point).
  explicit SyncScreensFixture(std::vector<Override> serverOverrides = {})
      : server(folder.path() / "server",
               withOverride(std::move(serverOverrides),
                            syncServerOptionsProvider.overrideWithValue(
                                quietServerOptions(folder.path() / "server" / "data", port, clock)))),
        client(folder.path() / "client",
               {quietDiscovery(clock), syncClientOptionsProvider.overrideWithValue(
                                           SyncClientOptions{.clock = clock, .locale = [] { return "es"; }})}) {
    placeTestServerCertificate(folder.path() / "server" / "data");  // the same fingerprint on every run
  }

  void startServer() { runUntilComplete(server.container->read(syncServerProvider.notifier())->start()); }
  std::string serverFingerprint() {
    return server.container->read(syncServerProvider.notifier())->certificateFingerprint().value_or("");
  }

  TemporaryFolder folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // The test's own port (the client set-up shows it), a free one where taken.
  HeldTcpPort heldPort{std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "." +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  int port = heldPort.port();
  SyncScreensDevice server;
  SyncScreensDevice client;
};

}  // namespace tarvex::testing
