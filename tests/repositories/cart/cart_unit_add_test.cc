// SPDX-License-Identifier: MIT
// Adding a unit to a cart on a server device, through the process's
// interceptor: the unit's stock, the line and their change-log rows are one
// worker job, and a device killed (SIGKILL) while it adds, again and again on
// the same file, never leaves a unit reserved for no line.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <random>
#include <string>

#include "core/async/worker.h"
#include "core/platform/process_runner.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/cart/cart_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

// Drives unit additions to a cart over a real database file and reads the outcome back with raw
// SQL. The helper casts the one selected value to text, so that counts, sums and lists compare as
// strings; no row, or a NULL, becomes an empty string. The first test calls the repository in this
// process and counts the worker jobs around each call. The second starts a separate program on one
// folder again and again, then opens the file it left and compares the missing stock with the
// stored lines.
std::string cartAddText(AppDatabase& database, const std::string& sql) {
  const auto rows = runUntilComplete(database.customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
  if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
  return std::get<std::string>(rows.front().at(0));
}

TEST(CartUnitAdd, OnAServerTheUnitTheLineAndTheirChangeLogRowsAreOneJob) {
  // Declared first, so it is destroyed last, after the container and the database that use its
  // files.
  TemporaryFolder folder;
  auto database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  const auto prefs = folder.path() / "prefs";
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
  runUntilComplete(database->users().insert(
      UsersCompanion::insert("ana", "secret", {.id = std::string("ana"), .role = UserRole::admin})));
  runUntilComplete(database->products().insert(ProductsCompanion::insert("Café", {.id = "cafe", .stock = 3.0})));
  const std::string cartId = runUntilComplete(database->cartDao().createCartInstance("ana", "Mesa 1"));
  // Mode and user are set before the repository is read from the container, so it cannot be built
  // under another mode.
  container.read(syncModeProvider.notifier())->setServerMode();
  container.read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "ana", .role = UserRole::admin});
  std::shared_ptr<CartRepository> carts = container.read(cartRepositoryProvider);

  // The counter is static, so only the difference around the call counts; jobs sent by the setup
  // stay out of it.
  const std::uint64_t jobsBefore = Worker::jobsSent();
  const std::optional<std::string> first =
      runUntilComplete(carts->addUnitReservingStock(cartId, "cafe", "line-1", ShownCart{.name = "Mesa 1", .userId = "ana"}));
  EXPECT_EQ(Worker::jobsSent() - jobsBefore, 1u);
  EXPECT_EQ(first, std::optional<std::string>("line-1"));
  // Ordered by id, the rows show the writing order: the product's stock, then the cart, then the
  // line that belongs to it.
  EXPECT_EQ(cartAddText(*database, "SELECT group_concat(entity_type, ' ') FROM (SELECT entity_type FROM sync_logs "
                                   "WHERE entity_type != 'auditLog' ORDER BY id)"),
            "product cartInstance cartItem");

  // The next unit joins the line; the cart was carried once.
  const std::uint64_t jobsBeforeSecond = Worker::jobsSent();
  // The offered id "line-2" goes unused: the unit raises line-1 from 1 to 2, and the id of that
  // line comes back.
  EXPECT_EQ(runUntilComplete(carts->addUnitReservingStock(cartId, "cafe", "line-2", ShownCart{})), first);
  EXPECT_EQ(Worker::jobsSent() - jobsBeforeSecond, 1u);
  EXPECT_EQ(cartAddText(*database, "SELECT group_concat(quantity) FROM cart_items"), "2");
  EXPECT_EQ(cartAddText(*database, "SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'cartInstance'"), "1");

  // Without stock nothing is written.
  runUntilComplete(database->customStatement("UPDATE products SET stock = 0 WHERE id = 'cafe'"));
  // Counted after the stock was set to 0, so the comparison below covers the refused call alone.
  const std::string logged = cartAddText(*database, "SELECT COUNT(*) FROM sync_logs");
  EXPECT_EQ(runUntilComplete(carts->addUnitReservingStock(cartId, "cafe", "line-3", ShownCart{})), std::nullopt);
  EXPECT_EQ(cartAddText(*database, "SELECT group_concat(quantity) FROM cart_items"), "2");
  EXPECT_EQ(cartAddText(*database, "SELECT COUNT(*) FROM sync_logs"), logged);
  runUntilComplete(database->close());
}

TEST(CartUnitAdd, AKilledDeviceLeavesNoUnitReservedWithoutItsLine) {
  TemporaryFolder folder;
  SystemProcessRunner runner;
  // The fixed seed repeats the drawn delays from run to run; where in the work a kill falls still
  // depends on the machine.
  std::mt19937 draw(20261217);
  std::uniform_int_distribution<int> delayMs(150, 1500);
  int killedWhileAdding = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int delay = delayMs(draw);
    // The delay is drawn in milliseconds and passed on times 1000: 150 goes out as "150000". The
    // wait for the process is bounded at 60 seconds.
    const ProcessResult result = runUntilComplete(
        runner.run(TARVEX_CART_ADD_PROCESS,
                   {folder.path().string(), "2000", std::to_string(static_cast<long long>(delay) * 1000)}),
        std::chrono::seconds(60));
    SCOPED_TRACE("attempt " + std::to_string(attempt) + ", killed after " + std::to_string(delay) + " ms");
    // Counts only runs that ended by SIGKILL after printing ADDED; a kill during start-up, or a
    // normal end, proves nothing about additions.
    if (result.exitCode == -SIGKILL && result.standardOutput.find("ADDED") != std::string::npos) ++killedWhileAdding;

    AppDatabase database(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
    // What is missing from the initial 100000 must equal the units on the lines: a stock of 99997
    // needs quantities adding up to 3. IFNULL gives 0 while there is no line yet.
    EXPECT_EQ(cartAddText(database, "SELECT CAST(100000 - stock AS INTEGER) FROM products WHERE id = 'p1'"),
              cartAddText(database, "SELECT IFNULL(SUM(quantity), 0) FROM cart_items WHERE product_id = 'p1'"))
        << "coffee units reserved for no line";
    // Each p2 unit uses two of i1, hence the halving: 99994 left means 6 used, so 3 units on
    // lines.
    EXPECT_EQ(cartAddText(database, "SELECT CAST((100000 - stock) / 2 AS INTEGER) FROM ingredients WHERE id = 'i1'"),
              cartAddText(database, "SELECT IFNULL(SUM(quantity), 0) FROM cart_items WHERE product_id = 'p2'"))
        << "bread reserved for no toast";
    EXPECT_EQ(cartAddText(database, "SELECT COUNT(*) FROM cart_items i WHERE NOT EXISTS (SELECT 1 FROM sync_logs l "
                                    "WHERE l.entity_type = 'cartItem' AND l.entity_id = i.id)"),
              "0")
        << "a line stored without its change-log row";
    // Closed before the next attempt, whose process works on the same file.
    runUntilComplete(database.close());
  }
  // Without this the test could pass with no kill during the additions, and the checks above would
  // have shown nothing.
  EXPECT_GT(killedWhileAdding, 0) << "no kill fell among the additions";
}

}  // namespace
}  // namespace tarvex::testing
