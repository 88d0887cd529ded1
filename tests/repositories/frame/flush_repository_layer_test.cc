// SPDX-License-Identifier: MIT
// Forcing every repository onto the mode just set: all 25 rebuilt at once
// (also between local and server mode), payroll left as it was, and client
// mode without a connection stopping at the first repository that needs it.
#include "repositories/frame/flush_repository_layer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/errors/state_error.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/product_categories/product_category_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/purchases/purchase_repository_provider.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/stock_movements/stock_movement_repository_provider.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "repositories/taxes/tax_repository_provider.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using Objects = std::vector<std::shared_ptr<const void>>;

// The 25 repositories as the container holds them now (built if need be).
Objects modeDependentRepositories(testing::RepositoryFixture& f) {
  // The fixed order makes position i the same repository in every snapshot, from products at 0 to
  // taxes at 24, so snapshots can be compared item by item. The pointers also keep the old objects
  // alive, so a rebuilt repository cannot reuse an old address and pass for the same one. Payroll
  // is left out because it must not change with the mode.
  return {f.read(productRepositoryProvider),        f.read(ingredientRepositoryProvider),
          f.read(areasRepositoryProvider),          f.read(customerRepositoryProvider),
          f.read(supplierRepositoryProvider),       f.read(currencyRepositoryProvider),
          f.read(usersRepositoryProvider),          f.read(expenseRepositoryProvider),
          f.read(expenseCategoryRepositoryProvider), f.read(productCategoryRepositoryProvider),
          f.read(exchangeRateRepositoryProvider),   f.read(stockMovementRepositoryProvider),
          f.read(mermaRepositoryProvider),          f.read(auditLogRepositoryProvider),
          f.read(salesRepositoryProvider),          f.read(purchaseRepositoryProvider),
          f.read(returnRepositoryProvider),         f.read(cartRepositoryProvider),
          f.read(preSaleRepositoryProvider),        f.read(comandasRepositoryProvider),
          f.read(workingTurnRepositoryProvider),    f.read(appSettingRepositoryProvider),
          f.read(fixedExpenseRepositoryProvider),   f.read(paymentMethodRepositoryProvider),
          f.read(taxRepositoryProvider)};
}

class FlushRepositoryLayerTest : public ::testing::Test {
 protected:
  std::shared_ptr<SyncModeNotifier> mode() { return fixture.read(syncModeProvider.notifier()); }
  testing::RepositoryFixture fixture;
};

TEST_F(FlushRepositoryLayerTest, EveryRepositoryFollowsTheNewModeAndPayrollStays) {
  // Everything is built before the switch, so there is an old object to compare with each new one.
  const Objects local = modeDependentRepositories(fixture);
  // Guards the loop below, which runs over this size: a shorter list would quietly check less.
  ASSERT_EQ(local.size(), 25u);
  // Holding the pointer keeps the first payroll object alive, so the later comparison is truly
  // about identity.
  auto payroll = fixture.read(payrollRepositoryProvider);

  mode()->setServerMode();
  // No pump comes between the mode change and this call: the flush alone has to bring the
  // repositories up to date.
  flushRepositoryLayer(*fixture.container);
  const Objects server = modeDependentRepositories(fixture);
  // Local and server mode share an implementation, so only the identity of the objects can show
  // that they were rebuilt.
  for (std::size_t i = 0; i < local.size(); ++i) EXPECT_NE(server[i], local[i]) << "repository " << i;
  // Built by the flush: the next reads give those same objects.
  EXPECT_EQ(modeDependentRepositories(fixture), server);
  EXPECT_EQ(fixture.read(payrollRepositoryProvider), payroll);
}

TEST_F(FlushRepositoryLayerTest, ClientModeWithoutAConnectionFailsAndSignOutGoesBackToLocal) {
  // Built before the failing flush, to show that even a flush that stops halfway leaves payroll
  // alone.
  auto payroll = fixture.read(payrollRepositoryProvider);
  mode()->setClientMode();
  // No other repository has been read yet, so the error arises while the flush itself builds them.
  // Only part of the message is compared, which leaves room for text around it.
  EXPECT_THAT(testing::failureOf([&] { flushRepositoryLayer(*fixture.container); }),
              ::testing::HasSubstr("RemoteQueryManager not available: not connected to server"));
  EXPECT_EQ(fixture.read(payrollRepositoryProvider), payroll);

  // The failed flush must not leave the container stuck: once the mode is local again, a second
  // flush has to go through without throwing.
  mode()->setLocalMode();
  flushRepositoryLayer(*fixture.container);
  // The helper returns 25 entries whenever it returns, so what this really checks is that each
  // repository can be read again after the failure.
  EXPECT_EQ(modeDependentRepositories(fixture).size(), 25u);
  // Still the object from the start of the test, after one failed and one completed flush.
  EXPECT_EQ(fixture.read(payrollRepositoryProvider), payroll);
}

}  // namespace
}  // namespace tarvex
