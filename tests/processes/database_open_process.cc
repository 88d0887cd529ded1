// SPDX-License-Identifier: MIT
// One opening of a database file in a process of its own, for the tests that
// kill it: runs the application's schema hooks over FILE (legacy dumps go to
// FOLDER), issues one statement, prints "OPENED" and ends.
//
//   database_open_process FILE FOLDER [--kill-before-maintenance]
//
// With --kill-before-maintenance the process sends itself SIGKILL when the
// open-time maintenance is about to start: after a creation or an upgrade has
// committed, before anything of the maintenance has.
#include <glib.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "core/async/spawn.h"
#include "data/database/app_database.h"
#include "data/database/migrations/schema_migrations.h"

namespace tarvex {
namespace {

class KillingHooks final : public SchemaHooks {
 public:
  KillingHooks(std::unique_ptr<SchemaHooks> inner, bool killBeforeMaintenance)
      : inner_(std::move(inner)), kill_(killBeforeMaintenance) {}
  void onCreate(sqlite::Connection& connection) override { inner_->onCreate(connection); }
  void onUpgrade(sqlite::Connection& connection, int from, int to) override { inner_->onUpgrade(connection, from, to); }
  void beforeOpen(sqlite::Connection& connection, const OpeningDetails& details) override {
    if (kill_) std::raise(SIGKILL);
    inner_->beforeOpen(connection, details);
  }

 private:
  std::unique_ptr<SchemaHooks> inner_;
  bool kill_;
};

Task<void> openOnce(AppDatabase* database, GMainLoop* loop, bool* opened) {
  co_await database->customSelect("SELECT 1");
  *opened = true;
  co_await database->close();
  g_main_loop_quit(loop);
}

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  using namespace tarvex;
  if (argc < 3) {
    std::cerr << "usage: database_open_process FILE FOLDER [--kill-before-maintenance]\n";
    return 2;
  }
  const bool kill = argc >= 4 && std::string(argv[3]) == "--kill-before-maintenance";
  AppDatabase::Options options;
  options.path = argv[1];
  options.hooks = std::make_unique<KillingHooks>(std::make_unique<SchemaMigrations>(std::string(argv[2])), kill);
  options.setTemporaryDirectory = false;
  AppDatabase database(std::move(options));
  bool opened = false;
  {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    AsyncScope scope;
    scope.spawn(openOnce(&database, loop, &opened));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  }
  if (!opened) return 1;
  std::cout << "OPENED" << std::endl;
  return 0;
}
