// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "network/sync/sync_operation_mode.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "repositories/taxes/tax_repository_provider.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

// Reads one provider: the repository it gives now (type-erased).
using Probe = std::function<std::shared_ptr<void>(RepositoryFixture&)>;

// Erasing the type lets repositories of different interfaces share one list while their identity
// can still be compared. The provider is captured by reference and must outlive the probe, as the
// global providers used here do.
template <class I>
Probe probe(const RepositoryProvider<I>& provider) {
  return [&provider](RepositoryFixture& fixture) { return std::shared_ptr<void>(fixture.read(provider)); };
}

TEST(FinanceRepositoryProvidersTest, LocalAndServerModeBuildLocalRepositoriesAndClientModeFailsWithoutAClient) {
  // The position in this list is the number printed on a failure: 0 is currencies, 7 customers.
  const std::vector<Probe> probes = {probe(currencyRepositoryProvider),     probe(exchangeRateRepositoryProvider),
                                     probe(appSettingRepositoryProvider),   probe(taxRepositoryProvider),
                                     probe(expenseRepositoryProvider),      probe(expenseCategoryRepositoryProvider),
                                     probe(fixedExpenseRepositoryProvider), probe(customerRepositoryProvider)};
  RepositoryFixture fixture;
  auto mode = fixture.read(syncModeProvider.notifier());
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const std::shared_ptr<void> local = probes[i](fixture);
    ASSERT_NE(local, nullptr) << i;
    EXPECT_EQ(probes[i](fixture), local) << i;  // the same object until an input changes
    mode->setServerMode();
    // Lets the container work through the mode change before the next read.
    fixture.container->pump();
    const std::shared_ptr<void> server = probes[i](fixture);
    ASSERT_NE(server, nullptr) << i;
    // Server mode gives a new object too, even though it uses the same kind of repository as local
    // mode.
    EXPECT_NE(server, local) << i;
    mode->setClientMode();
    fixture.container->pump();
    // The failure comes from reading the provider, before any repository method is called.
    EXPECT_EQ(failureOf([&] { probes[i](fixture); }), "RemoteQueryManager not available: not connected to server")
        << i;
    // Each round must end in local mode, or the next probe's first read would fail as a client.
    mode->setLocalMode();
    fixture.container->pump();
  }
}

}  // namespace
}  // namespace tarvex::testing
