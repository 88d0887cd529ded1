// SPDX-License-Identifier: MIT
// The stock-movement history through its repository, and the providers of
// the stock and purchasing areas: local in local and server mode, the
// not-connected failure in client mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/daos/stock_movements_dao.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/mermas/local_merma_repository.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/purchases/local_purchase_repository.h"
#include "repositories/purchases/purchase_repository_provider.h"
#include "repositories/stock_movements/local_stock_movement_repository.h"
#include "repositories/stock_movements/stock_movement_repository_provider.h"
#include "repositories/suppliers/local_supplier_repository.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/support/stock_repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Runs the local stock history over a real database file and checks which repository each stock
// and purchasing provider gives in every sync mode. The constructor adds the "admin" user that the
// movements name. The history test writes through the DAOs and reads through the repository, while
// the provider test moves from the initial state to server and then client mode with setMode(),
// comparing objects, their types and finally the failure texts.
class StockAreaRepositoriesTest : public ::testing::Test, public testing::StockRepositoryFixture {
 protected:
  StockAreaRepositoriesTest() { addUser("admin", UserRole::admin); }
  // The switch goes through the container's mode notifier, so a provider read afterwards gives a
  // repository built for the new mode.
  void setMode(SyncOperationMode mode) {
    auto modes = container->read(syncModeProvider.notifier());
    if (mode == SyncOperationMode::local) modes->setLocalMode();
    if (mode == SyncOperationMode::server) modes->setServerMode();
    if (mode == SyncOperationMode::client) modes->setClientMode();
  }
};

TEST_F(StockAreaRepositoriesTest, TheHistoryListsEveryMovementAndFiltersByTheStoredTypeName) {
  const std::string coffee = product(5.0);
  StockMovementsDao& ledger = db().stockMovementsDao();
  // The returned id identifies the entry, which lets the filtered list be checked for this very
  // movement and not just for its size.
  const std::string entry =
      runUntilComplete(ledger.registerMovement(coffee, StockEntityType::product, MovementType::in_, 2.0, "admin"));
  runUntilComplete(ledger.registerMovement(coffee, StockEntityType::product, MovementType::out, 1.0, "admin"));
  // A waste record also adds a movement of type out. The ledger then holds one entry and two
  // exits: 3 in all, 1 for in_ and 2 for out.
  runUntilComplete(db().mermasDao().createMerma(StockEntityType::product, coffee, MermaReason::damaged, 1.0, "admin"));

  auto history = read(stockMovementRepositoryProvider);
  EXPECT_EQ(runUntilComplete(history->getAll()).size(), 3u);
  const std::vector<StockMovement> entries =
      testing::waitForEmission(history->watchAllMovements({.movementType = MovementType::in_}));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, entry);
  EXPECT_EQ(testing::waitForEmission(history->watchAllMovements({.movementType = MovementType::out})).size(), 2u);
  // The writes went directly to the DAOs and the repository was only read, so nothing was handed
  // to the interceptor.
  EXPECT_TRUE(interceptor->calls.empty());
}

TEST_F(StockAreaRepositoriesTest, ProvidersGiveTheLocalRepositoryUntilClientMode) {
  // These pointers are held to the end of the test, so an old object's address can't be reused and
  // the later inequality checks stay meaningful.
  auto purchases = read(purchaseRepositoryProvider);
  auto suppliers = read(supplierRepositoryProvider);
  auto mermas = read(mermaRepositoryProvider);
  auto history = read(stockMovementRepositoryProvider);
  EXPECT_NE(dynamic_cast<LocalPurchaseRepository*>(purchases.get()), nullptr);
  EXPECT_NE(dynamic_cast<LocalSupplierRepository*>(suppliers.get()), nullptr);
  EXPECT_NE(dynamic_cast<LocalMermaRepository*>(mermas.get()), nullptr);
  EXPECT_NE(dynamic_cast<LocalStockMovementRepository*>(history.get()), nullptr);
  EXPECT_EQ(read(purchaseRepositoryProvider), purchases);  // no change, same object

  setMode(SyncOperationMode::server);
  // Server mode still gives local repositories, but new ones: the change of mode rebuilds them
  // even though the implementation stays the same.
  EXPECT_NE(read(purchaseRepositoryProvider), purchases);
  EXPECT_NE(dynamic_cast<LocalMermaRepository*>(read(mermaRepositoryProvider).get()), nullptr);
  EXPECT_NE(read(mermaRepositoryProvider), mermas);

  setMode(SyncOperationMode::client);
  // In client mode without a connection the failure comes from reading the provider itself, before
  // any repository method is called.
  const std::string notConnected = "RemoteQueryManager not available: not connected to server";
  EXPECT_EQ(failureOf([&] { read(purchaseRepositoryProvider); }), notConnected);
  EXPECT_EQ(failureOf([&] { read(supplierRepositoryProvider); }), notConnected);
  EXPECT_EQ(failureOf([&] { read(mermaRepositoryProvider); }), notConnected);
  EXPECT_EQ(failureOf([&] { read(stockMovementRepositoryProvider); }), notConnected);
}

}  // namespace
}  // namespace tarvex
