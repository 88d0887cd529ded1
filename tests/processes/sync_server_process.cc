// SPDX-License-Identifier: MIT
// A sync server in a process of its own, for tests that must kill it: opens
// (or creates) the database in FOLDER, makes the administrator "ana"
// (password "secret") when the database has no user, starts the server on a
// free port and prints "READY <port> <fingerprint>" on one line.
//
//   sync_server_process FOLDER [--exit-on-first-change]
//
// With --exit-on-first-change the process ends (status 3) at the first
// committed change, after the commit and before the command's answer leaves:
// a crash at the worst moment for the client.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "core/async/spawn.h"
#include "core/platform/descriptor_limit.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/tables/users.h"
#include "network/server/queries/query_service.h"
#include "network/server/transport/websocket_server.h"

namespace tarvex {
namespace {

class ExitOnFirstChange final : public QueryService {
 public:
  using QueryService::QueryService;
  void notifyChanges(std::span<const EntityType>) override {
    std::fflush(stdout);
    std::_Exit(3);
  }
};

Task<void> run(std::shared_ptr<AppDatabase> database, WebSocketServer& server) {
  auto users = co_await database->customSelect("SELECT COUNT(*) AS n FROM users");
  if (std::get<std::int64_t>(users.front().at("n")) == 0) {
    auto insert = database->users().insert(UsersCompanion::insert("ana", PasswordHasher::hash("secret"),
                                                                  {.id = std::string("u-ana"), .role = UserRole::admin}));
    co_await std::move(insert);
  }
  co_await server.start();
  std::cout << "READY " << server.port() << " " << server.certificateFingerprint() << std::endl;
}

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  using namespace tarvex;
  if (argc < 2) {
    std::cerr << "usage: sync_server_process FOLDER [--exit-on-first-change]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const bool exitOnFirstChange = argc > 2 && std::string(argv[2]) == "--exit-on-first-change";
  std::filesystem::create_directories(folder);
  raiseDescriptorLimit();

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  setUncaughtErrorHandler([loop](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "sync_server_process: " << e.what() << std::endl;
    }
    g_main_loop_quit(loop);
  });
  auto database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder / "my_database.sqlite").string(), nullptr, false});
  WebSocketServerOptions options;
  options.port = 0;
  options.dataFolder = folder;
  if (exitOnFirstChange) {
    options.makeQueryService = [](std::shared_ptr<AppDatabase> db, QueryService::SendToClient send) {
      return std::shared_ptr<QueryService>(std::make_shared<ExitOnFirstChange>(std::move(db), std::move(send)));
    };
  }
  WebSocketServer server(database, nullptr, nullptr, std::nullopt, std::move(options));
  spawn(run(database, server));
  g_main_loop_run(loop);
  return 1;
}
