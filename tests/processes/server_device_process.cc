// SPDX-License-Identifier: MIT
// A device in server mode in a process of its own, for tests that kill it
// while it sells: opens (or creates) FOLDER/db.sqlite and, on a new one,
// seeds a small shop (administrator "ana", password "secret"; the open turn
// "t1"; coffee "p1" at 2.5 with ample stock; cash ("Contado"); the cart "c1" with its
// active pre-sale "ps1"). It starts the sync server on PORT (0: a free one)
// with "ana" signed in on the device, prints "READY <port> <fingerprint>",
// then, once the file FOLDER/go exists, checks out one coffee at a time through the sales repository, as the
// till does, printing "SOLD <sale id>" after each commit, until the database
// holds SALES sales; then "DONE <last change-log sequence>", and it keeps
// serving until killed. With KILL_AFTER and KILL_DELAY_US it kills itself
// (SIGKILL, as kill -9 does) KILL_DELAY_US microseconds after its
// KILL_AFTER-th sale of this run, wherever the next checkout is by then
// (never after the last sale).
//
//   server_device_process FOLDER PORT SALES [KILL_AFTER KILL_DELAY_US]
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/async/spawn.h"
#include "core/async/timer.h"
#include "core/providers/provider_container.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/users.h"
#include "network/providers/sync_server.h"
#include "repositories/sales/sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

std::int64_t countOf(std::vector<sqlite::QueryRow> rows) { return std::get<std::int64_t>(rows.front().at(0)); }

Task<void> seedShop(std::shared_ptr<AppDatabase> database) {
  auto users = database->customSelect("SELECT COUNT(*) FROM users");
  if (countOf(co_await std::move(users)) > 0) co_return;
  auto ana = database->users().insert(UsersCompanion::insert("ana", PasswordHasher::hash("secret"),
                                                             {.id = std::string("u-ana"), .role = UserRole::admin}));
  co_await std::move(ana);
  auto shop = database->customStatement(
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'u-ana', 1700000000, 0);"
      "INSERT INTO products (id, name, unitary_price_sell, stock) VALUES ('p1', 'Café', 2.5, 100000);"
      "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Contado');"
      "INSERT INTO cart_instances (id, user_id, name) VALUES ('c1', 'u-ana', 'Mesa 1');"
      "INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('ps1', 'c1', 'active');");
  co_await std::move(shop);
}

struct KillPlan {
  std::int64_t afterSales = 0;  ///< 0: never
  std::int64_t delayMicroseconds = 0;
};

// Once the last sale is told, a kill still waiting is called off: the test
// then waits for its client to catch up with a device that stays up.
std::mutex lastSaleTold;
bool soldToTheEnd = false;

void killSoon(std::int64_t delayMicroseconds) {
  std::thread([delayMicroseconds] {
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    const std::lock_guard<std::mutex> told(lastSaleTold);
    if (!soldToTheEnd) ::kill(::getpid(), SIGKILL);
  }).detach();
}

Task<void> sell(ProviderContainer& container, std::shared_ptr<AppDatabase> database, std::int64_t sales,
                KillPlan plan, std::filesystem::path goFile) {
  auto seeding = seedShop(database);
  co_await std::move(seeding);
  const std::shared_ptr<SyncServer> server = container.read(syncServerProvider.notifier());
  auto starting = server->start();
  co_await std::move(starting);
  std::cout << "READY " << server->port().value_or(0) << " " << server->certificateFingerprint().value_or("")
            << std::endl;
  container.read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  // Each run sells once the test has its client back (FOLDER/go exists).
  while (!std::filesystem::exists(goFile)) {
    auto waiting = delay(std::chrono::milliseconds(20));
    co_await std::move(waiting);
  }
  for (;;) {
    auto counting = database->customSelect("SELECT COUNT(*) FROM sales");
    const std::int64_t stored = countOf(co_await std::move(counting));
    if (stored >= sales) break;
    auto reading = database->customSelect(
        "SELECT id FROM pre_sales WHERE cart_instance_id = 'c1' AND status = 'active' ORDER BY created_at DESC LIMIT 1");
    const auto preSale = co_await std::move(reading);
    Checkout checkout{.sale = NewSale{.workingTurnId = "t1",
                                      .paymentMethod = "cash",
                                      .total = 2.5,
                                      .amountPaid = 2.5,
                                      .subtotal = 2.5,
                                      .servedByUserId = "u-ana",
                                      .items = {SaleLineInput{.price = 2.5, .productId = "p1", .quantity = 1, .total = 2.5}}},
                      .cartInstanceId = "c1",
                      .preSaleId = std::get<std::string>(preSale.front().at(0))};
    auto paying = container.read(salesRepositoryProvider)->checkout(std::move(checkout));
    const CheckoutResult paid = co_await std::move(paying);
    std::cout << "SOLD " << paid.saleId << std::endl;
    // Killed only while another checkout is still to come.
    if (--plan.afterSales == 0 && stored + 1 < sales) killSoon(plan.delayMicroseconds);
  }
  auto last = database->customSelect("SELECT IFNULL(MAX(id), 0) FROM sync_logs");
  const std::int64_t lastSequence = countOf(co_await std::move(last));
  const std::lock_guard<std::mutex> told(lastSaleTold);
  soldToTheEnd = true;
  std::cout << "DONE " << lastSequence << std::endl;
}

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  using namespace tarvex;
  if (argc < 4) {
    std::cerr << "usage: server_device_process FOLDER PORT SALES\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  setUncaughtErrorHandler([loop](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "server_device_process: " << e.what() << std::endl;
    }
    g_main_loop_quit(loop);
  });
  auto database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder / "db.sqlite").string(), nullptr, false});
  SyncServerOptions options;
  options.webSocket.port = std::atoi(argv[2]);
  options.webSocket.dataFolder = folder / "data";
  options.announcement.listenPort = 0;
  options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  const std::filesystem::path prefs = folder / "prefs";
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
                               syncServerOptionsProvider.overrideWithValue(options)});
  const KillPlan plan{.afterSales = argc > 5 ? std::atoll(argv[4]) : 0,
                      .delayMicroseconds = argc > 5 ? std::atoll(argv[5]) : 0};
  spawn(sell(container, database, std::atoll(argv[3]), plan, folder / "go"));
  g_main_loop_run(loop);
  return 1;
}
