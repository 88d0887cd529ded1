// SPDX-License-Identifier: MIT
#pragma once
// The sync server as the benchmarks run it: started on a free loopback port
// over a database of its own, with sessions of the network tests' client.
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bench_support.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/tables/users.h"
#include "network/server/support/sync_test_client.h"
#include "network/server/transport/websocket_server.h"

namespace tarvex::bench {

// A started server over a database of its own, with the administrator "ana".
class BenchServer {
 public:
  explicit BenchServer(bool synced = true, std::shared_ptr<tarvex::Clock> clock = nullptr) {
    runOnMainLoop(database_->customStatement(synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"));
    runOnMainLoop(database_->users().insert(
        UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
    WebSocketServerOptions options;
    options.port = 0;
    options.dataFolder = folder_.file("data");
    options.clock = std::move(clock);
    server_ = std::make_unique<WebSocketServer>(database_, nullptr, nullptr, std::nullopt, std::move(options));
    runOnMainLoop(server_->start());
  }
  ~BenchServer() {
    sessions_.clear();
    server_->dispose();
    runOnMainLoop(database_->close());
  }

  AppDatabase& database() { return *database_; }
  WebSocketServer& server() { return *server_; }
  const std::shared_ptr<AppDatabase>& sharedDatabase() { return database_; }

  /// Connects, says hello and signs in as "ana"; the session lives as long as the server.
  /// @throw std::runtime_error when the server does not let it in.
  testing::TestSyncSocket& signedInSession() {
    sessions_.push_back(testing::TestSyncSocket::connect(server_->port(), server_->certificateFingerprint()));
    testing::TestSyncSocket& session = *sessions_.back();
    if (!session.connected()) throw std::runtime_error("no session: " + session.connectError());
    session.hello();
    const Json answer = session.signIn("ana", "secret");
    if (answer["payload"]["success"] != true) throw std::runtime_error("sign-in refused: " + answer.dump());
    return session;
  }

 private:
  BenchFolder folder_;
  std::shared_ptr<AppDatabase> database_ = std::make_shared<AppDatabase>(
      AppDatabase::Options{folder_.file("my_database.sqlite"), nullptr, false});
  std::unique_ptr<WebSocketServer> server_;
  std::vector<std::unique_ptr<testing::TestSyncSocket>> sessions_;
};

}  // namespace tarvex::bench
