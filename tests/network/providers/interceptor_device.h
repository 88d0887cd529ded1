// SPDX-License-Identifier: MIT
#pragma once
// A device with the write interceptor of the process over a database file of
// its own (InterceptorDevice), and one in server mode (InterceptorServer):
// the real SyncServer running on a free port over that database, the small
// shop seeded, "ana" signed in on the device and on a test socket that
// receives the change events. takeChanges() gives the change-log rows written
// since the last call and checks that the socket got one change event for
// each, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/security/password_hasher.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/server/support/point_of_sale_shop.h"
#include "network/server/support/sync_test_client.h"
#include "network/sync/sync_operation_mode.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

inline const UserViewModel kAnaSignedIn{.id = "u-ana", .name = "ana", .role = UserRole::admin};

class InterceptorDevice {
 public:
  explicit InterceptorDevice(const std::filesystem::path& folder, std::vector<Override> more = {}) {
    std::filesystem::create_directories(folder);
    database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder / "db.sqlite").string(), nullptr, false});
    const std::filesystem::path prefs = folder / "prefs";
    std::vector<Override> overrides{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })};
    for (Override& o : more) overrides.push_back(std::move(o));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  ~InterceptorDevice() {
    container.reset();
    runFor(std::chrono::milliseconds(50));
    runUntilComplete(database->close());
  }
  InterceptorDevice(const InterceptorDevice&) = delete;
  InterceptorDevice& operator=(const InterceptorDevice&) = delete;

  std::shared_ptr<SyncWriteInterceptor> interceptor() {
    auto held = std::dynamic_pointer_cast<SyncWriteInterceptor>(container->read(syncInterceptorProvider));
    EXPECT_NE(held, nullptr);
    return held;
  }
  void signIn(const UserViewModel& user) { container->read(authProvider.notifier())->setSignedInUser(user); }
  /// The audit entries refer to their user.
  void addAna() {
    runUntilComplete(database->users().insert(
        UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
  }
  /// "ana" and the small shop of the point-of-sale tests.
  void seedShop() {
    addAna();
    for (const std::string& sql : pointOfSaleShopSql("u-ana")) exec(sql);
  }
  void exec(const std::string& sql) { runUntilComplete(database->customStatement(sql)); }
  std::vector<AuditLog> auditEntries() { return runUntilComplete(database->auditLogsDao().getAllLogs()); }
  std::int64_t changeLogSize() {
    const auto rows = runUntilComplete(database->customSelect("SELECT COUNT(*) FROM sync_logs"));
    return std::get<std::int64_t>(rows.front().at(0));
  }

  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
};

/// One change-log row: "<op> <entityType> <entityId>" ("create auditLog" without
/// its random id) and its payload.
struct LoggedChange {
  std::string kind;
  Json data;
};

class InterceptorServer {
 public:
  InterceptorServer(const std::filesystem::path& folder, std::shared_ptr<ManualClock> clock)
      : device(folder / "server", {syncServerOptionsProvider.overrideWithValue(options(folder, clock))}) {
    device.seedShop();
    holder = device.container->read(syncServerProvider.notifier());
    runUntilComplete(holder->start());
    socket = TestSyncSocket::connect(*holder->port(), *holder->certificateFingerprint());
    socket->hello(Json{{"deviceId", "d-1"}});
    socket->signIn("ana", "secret");
    device.signIn(kAnaSignedIn);
  }
  ~InterceptorServer() {
    socket.reset();
    runUntilComplete(holder->stop());
  }

  std::shared_ptr<SyncWriteInterceptor> interceptor() { return device.interceptor(); }

  /// The rows logged since the last call, each checked against the change
  /// event the signed-in socket received for it.
  std::vector<LoggedChange> takeChanges() {
    const auto rows = runUntilComplete(device.database->customSelect(
        "SELECT id, op_type, entity_type, entity_id, payload FROM sync_logs WHERE id > " + std::to_string(lastSeq_) +
        " ORDER BY id"));
    std::vector<LoggedChange> changes;
    for (const auto& row : rows) {
      lastSeq_ = std::get<std::int64_t>(row.at(0));
      const std::string op = std::get<std::string>(row.at(1));
      const std::string entityType = std::get<std::string>(row.at(2));
      const std::string entityId = std::get<std::string>(row.at(3));
      const Json data = Json::parse(std::get<std::string>(row.at(4)));
      const Json event = socket->nextOfType("changeEvent");
      EXPECT_EQ(event["seq"].get<std::int64_t>(), lastSeq_);
      EXPECT_EQ(event["entityType"], entityType);
      EXPECT_EQ(event["payload"]["entityId"], entityId);
      EXPECT_EQ(event["payload"]["data"], data);
      changes.push_back({op + " " + entityType + (entityType == "auditLog" ? "" : " " + entityId), data});
    }
    return changes;
  }

  InterceptorDevice device;
  std::shared_ptr<SyncServer> holder;
  std::unique_ptr<TestSyncSocket> socket;

 private:
  static SyncServerOptions options(const std::filesystem::path& folder, std::shared_ptr<ManualClock> clock) {
    SyncServerOptions options;
    options.webSocket.port = 0;
    options.webSocket.dataFolder = folder / "data";
    options.webSocket.clock = clock;
    options.announcement.listenPort = 0;
    options.announcement.clock = clock;
    options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
    return options;
  }

  std::int64_t lastSeq_ = 0;
};

/// Only the kinds of the changes, in order.
inline std::vector<std::string> kindsOf(const std::vector<LoggedChange>& changes) {
  std::vector<std::string> kinds;
  for (const LoggedChange& change : changes) kinds.push_back(change.kind);
  return kinds;
}

/// The keys of an object, in order.
inline std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

/// A temporary folder and a ManualClock for the devices and servers of one
/// test; refusals worded in Spanish, as the shop's own.
class InterceptorTest : public ::testing::Test {
 protected:
  InterceptorTest() { setDefaultLocaleName("es"); }
  ~InterceptorTest() override { clearDefaultLocaleName(); }

  TemporaryFolder folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

}  // namespace tarvex::testing
