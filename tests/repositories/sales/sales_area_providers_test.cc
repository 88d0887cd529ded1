// SPDX-License-Identifier: MIT
// The providers of sales, pre-sales, returns and payment methods: the local
// repository outside client mode, one object until the mode changes, and
// in client mode the sync client's error while no client exists, but for
// payment methods, which read this device's replica in every mode.
#include <gtest/gtest.h>

#include "network/sync/sync_operation_mode.h"
#include "repositories/payment_methods/local_payment_method_repository.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/payment_methods/remote_payment_method_repository.h"
#include "repositories/pre_sales/local_pre_sale_repository.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/returns/local_return_repository.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/local_sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Checks which repository each provider hands out as the sync mode changes, all through one
// fixture's container. checkLocalModes goes through local and then server mode; checkProvider runs
// it first and then adds client mode, where the read itself must fail. The mode belongs to the
// container and outlives a check, so checkProvider goes back to local mode before the next
// provider takes its turn. Payment methods use checkLocalModes alone, because their client
// repository can be built without a connection.
template <class Local, class Provider>
void checkLocalModes(RepositoryFixture& f, const Provider& provider) {
  f.container->read(syncModeProvider.notifier())->setLocalMode();
  const auto local = f.read(provider);
  EXPECT_NE(dynamic_cast<Local*>(local.get()), nullptr);
  // Compares pointers: a second read in the same mode must give the very same object.
  EXPECT_EQ(f.read(provider), local);

  f.container->read(syncModeProvider.notifier())->setServerMode();
  const auto server = f.read(provider);
  EXPECT_NE(dynamic_cast<Local*>(server.get()), nullptr);
  // The variable local still holds the first object, so its address cannot have been reused and a
  // different pointer really means a new repository.
  EXPECT_NE(server, local);
}

template <class Local, class Provider>
void checkProvider(RepositoryFixture& f, const Provider& provider) {
  checkLocalModes<Local>(f, provider);
  f.container->read(syncModeProvider.notifier())->setClientMode();
  EXPECT_EQ(failureOf([&] { f.read(provider); }), "RemoteQueryManager not available: not connected to server");
  f.container->read(syncModeProvider.notifier())->setLocalMode();
}

TEST(SalesAreaProvidersTest, LocalOutsideClientModeAndNewWithEachModeChange) {
  RepositoryFixture f;
  checkProvider<LocalSalesRepository>(f, salesRepositoryProvider);
  checkProvider<LocalPreSaleRepository>(f, preSaleRepositoryProvider);
  checkProvider<LocalReturnRepository>(f, returnRepositoryProvider);
}

TEST(SalesAreaProvidersTest, PaymentMethodsOfAClientWithoutConnectionReadTheReplicaAndRefuseWrites) {
  RepositoryFixture f;
  checkLocalModes<LocalPaymentMethodRepository>(f, paymentMethodRepositoryProvider);

  f.container->read(syncModeProvider.notifier())->setClientMode();
  const auto client = f.read(paymentMethodRepositoryProvider);
  ASSERT_NE(dynamic_cast<RemotePaymentMethodRepository*>(client.get()), nullptr);
  // No connection exists at this point, so whatever getAll returns can only have come from this
  // device.
  const auto stored = runUntilComplete(client->getAll());
  EXPECT_FALSE(stored.empty()) << "the replica's methods";
  const CommandResult refused = runUntilComplete(client->create({.id = "card", .label = "Tarjeta"}));
  // The refusal arrives as a result with success false, not as an exception, so callers have to
  // look at it.
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(runUntilComplete(client->getAll()), stored) << "nothing written here";
  f.container->read(syncModeProvider.notifier())->setLocalMode();
}

}  // namespace
}  // namespace tarvex::testing
