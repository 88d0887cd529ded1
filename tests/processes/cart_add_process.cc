// SPDX-License-Identifier: MIT
// A server device adding units to a cart in a process of its own, for the
// test that kills it while it adds: opens (or creates) FOLDER/db.sqlite with
// the administrator "u-ana" signed in, the cart "c1", the coffee "p1" and the
// toast "p2" (two units of bread "i1" each), 100000 units of each in stock,
// then adds ADDS units through the cart repository, as the till does,
// alternating the two products and sending every seventh line to the kitchen
// so that new lines start; "ADDED <n>" after each. It kills itself (SIGKILL,
// as kill -9 does) KILL_DELAY_US microseconds after its start, wherever the
// additions are by then, and ends with "DONE" when it was not killed first.
//
//   cart_add_process FOLDER ADDS KILL_DELAY_US
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "core/utils/uuid.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/cart/cart_repository_provider.h"

namespace tarvex {
namespace {

Task<void> addUnits(ProviderContainer& container, std::shared_ptr<AppDatabase> database, int adds, GMainLoop* loop) {
  auto seeding = database->customStatement(
      "INSERT OR IGNORE INTO users (id, name, password, role) VALUES ('u-ana', 'ana', 'x', 'admin');"
      "INSERT OR IGNORE INTO products (id, name, unitary_price_sell, stock) VALUES ('p1', 'Café', 2.5, 100000);"
      "INSERT OR IGNORE INTO products (id, name, unitary_price_sell, stock) VALUES ('p2', 'Tostada', 3, 100000);"
      "INSERT OR IGNORE INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit)"
      " VALUES ('i1', 'Pan', 0.2, 100000, 0, 'piece');"
      "INSERT OR IGNORE INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p2', 'i1', 2);"
      "INSERT OR IGNORE INTO cart_instances (id, user_id, name) VALUES ('c1', 'u-ana', 'Mesa 1');");
  co_await std::move(seeding);
  container.read(syncModeProvider.notifier())->setServerMode();
  container.read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  for (int i = 0; i < adds; ++i) {
    const std::string product = i % 2 == 0 ? "p1" : "p2";
    auto adding = container.read(cartRepositoryProvider)
                      ->addUnitReservingStock("c1", product, generateUuid(), ShownCart{.name = "Mesa 1", .userId = "u-ana"});
    const std::optional<std::string> lineId = co_await std::move(adding);
    if (!lineId) throw std::runtime_error("no stock for " + product);
    if (i % 7 == 6) {
      auto sending = container.read(cartRepositoryProvider)
                         ->updateItemSendStrategy("c1", *lineId, std::nullopt, SendStrategy::immediate);
      co_await std::move(sending);
    }
    std::cout << "ADDED " << i + 1 << std::endl;
  }
  std::cout << "DONE" << std::endl;
  g_main_loop_quit(loop);
}

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  using namespace tarvex;
  if (argc < 4) {
    std::cerr << "usage: cart_add_process FOLDER ADDS KILL_DELAY_US\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  setUncaughtErrorHandler([loop](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "cart_add_process: " << e.what() << std::endl;
    }
    g_main_loop_quit(loop);
  });
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder / "db.sqlite").string(), nullptr, false});
  const std::filesystem::path prefs = folder / "prefs";
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
  const long long killDelay = std::atoll(argv[3]);
  if (killDelay > 0) {
    std::thread([killDelay] {
      std::this_thread::sleep_for(std::chrono::microseconds(killDelay));
      ::kill(::getpid(), SIGKILL);
    }).detach();
  }
  spawn(addUnits(container, database, std::atoi(argv[2]), loop));
  g_main_loop_run(loop);
  return 0;
}
