// SPDX-License-Identifier: MIT
#pragma once
// A real sync server on a free port, over a real database file and a data
// folder of its own in a temporary folder, driven by a ManualClock; plus
// sessions of the test client against it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/tables/users.h"
#include "network/server/support/sync_test_client.h"
#include "network/server/transport/websocket_server.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

class SyncServerFixture : public ::testing::Test {
 protected:
  SyncServerFixture() { setDefaultLocaleName("es"); }  // refusals are worded in the shop's language
  ~SyncServerFixture() override { clearDefaultLocaleName(); }

  void TearDown() override {
    sockets.clear();
    if (server) server->dispose();
    server.reset();
    runUntilComplete(database->close());
  }

  /// Builds and starts the server (options' port, folder and clock are filled in).
  void startServer(std::optional<std::string> name = std::nullopt, WebSocketServerOptions options = {}) {
    options.port = 0;
    options.dataFolder = folder.path() / "data";
    options.clock = clock;
    server = std::make_unique<WebSocketServer>(
        database, [this](const std::string& id) { connected.push_back(id); },
        [this](const std::string& id) { disconnected.push_back(id); }, std::move(name), std::move(options));
    runUntilComplete(server->start());
  }

  /// The server's time now: what its command routines and reads see.
  DateTime serverNow() const { return DateTime::fromMicroseconds(clock->nowMicroseconds()); }

  HttpAnswer http(const std::string& method, const std::string& path) {
    return httpRequest(server->port(), server->certificateFingerprint(), method, path);
  }

  TestSyncSocket& connect(TestSyncSocket::Options options = {}) {
    sockets.push_back(TestSyncSocket::connect(server->port(), server->certificateFingerprint(), std::move(options)));
    EXPECT_TRUE(sockets.back()->connected()) << sockets.back()->connectError();
    return *sockets.back();
  }

  /// A session that said hello (with the payload given).
  TestSyncSocket& session(Json hello = Json::object()) {
    TestSyncSocket& socket = connect();
    socket.hello(std::move(hello));
    return socket;
  }

  /// A user with a real password hash.
  std::string addUser(const std::string& id, const std::string& name, const std::string& password,
                      UserRole role = UserRole::admin) {
    runUntilComplete(database->users().insert(UsersCompanion::insert(name, PasswordHasher::hash(password),
                                                                     {.id = id, .role = role})));
    return id;
  }

  /// A session signed in as that user (added before).
  TestSyncSocket& signedIn(const std::string& name, const std::string& password = "secret") {
    TestSyncSocket& socket = session();
    const Json answer = socket.signIn(name, password);
    EXPECT_EQ(answer["payload"]["success"], true) << answer.dump();
    return socket;
  }

  /// A session signed in as a new administrator "ana" (password "secret").
  TestSyncSocket& signedInSession() {
    if (!hasAna_) addUser("u-ana", "ana", "secret");
    hasAna_ = true;
    TestSyncSocket& socket = session();
    Json answer = socket.signIn("ana", "secret");
    EXPECT_EQ(answer["payload"]["success"], true) << answer.dump();
    return socket;
  }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::vector<std::string> connected;
  std::vector<std::string> disconnected;
  std::unique_ptr<WebSocketServer> server;
  std::vector<std::unique_ptr<TestSyncSocket>> sockets;

 private:
  bool hasAna_ = false;
};

}  // namespace tarvex::testing
