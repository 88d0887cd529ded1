// SPDX-License-Identifier: MIT
#include "repositories/currencies/local_currency_repository.h"

#include <gtest/gtest.h>

#include "core/values/value_type.h"
#include "repositories/currencies/currency_view_model.h"
#include "data/daos/exchange_rates_dao.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Checks that each currency write both stores its row and is handed to the interceptor, and that
// the two succeed or fail together. Tests write through the repository from the provider, then
// compare the table with the calls the interceptor recorded. A failed write leaves no call, and a
// failed hand-over leaves no row. The view model's copy, text and hash and the order of the stored
// exchange rates are covered as well.
Currency currency(std::string id, std::string code, bool isBase = false, double rate = 1.0) {
  return {.id = std::move(id), .code = code, .name = code + " name", .exchangeRate = rate, .symbol = "$",
          .isBase = isBase};
}

class CurrencyRepositoryTest : public ::testing::Test {
 protected:
  // Must stay declared before the repository, whose initializer reads from it; members are
  // initialized in declaration order.
  RepositoryFixture fixture;
  std::shared_ptr<CurrencyRepository> repository = fixture.read(currencyRepositoryProvider);
};

TEST_F(CurrencyRepositoryTest, WritesStoreAndHandOverInOrder) {
  const CommandResult created = runUntilComplete(repository->create(currency("c1", "EUR", false, 0.9)));
  EXPECT_TRUE(created.success);
  // A local write has no command id to give, but a create still names the new entity.
  EXPECT_EQ(created.commandId, "");
  EXPECT_EQ(created.resultEntityId, "c1");

  Currency edited = currency("c1", "EUR", false, 0.95);
  const CommandResult updated = runUntilComplete(repository->update(edited));
  // Unlike a create, an update names no entity in its result.
  EXPECT_EQ(updated.resultEntityId, std::nullopt);
  EXPECT_EQ(runUntilComplete(repository->getAll()), std::vector<Currency>{edited});

  runUntilComplete(repository->deleteById("c1"));
  EXPECT_TRUE(runUntilComplete(repository->getAll()).empty());

  ASSERT_EQ(fixture.interceptor->methods(),
            (std::vector<std::string>{"create currency", "update currency", "delete currency"}));
  const auto& calls = fixture.interceptor->calls;
  // The calls keep the order of the writes, so 0.9 belongs to the create and 0.95 to the update.
  EXPECT_EQ(calls[0].args["row"]["exchangeRate"], 0.9);
  EXPECT_EQ(calls[1].args["row"]["exchangeRate"], 0.95);
  // The audit details join code and name, here "EUR - EUR name".
  EXPECT_EQ(calls[1].args["audit"]["details"], "EUR - " + edited.name);
  EXPECT_EQ(calls[2].args["id"], "c1");
  // A delete hands over the id alone, with no row.
  EXPECT_EQ(calls[2].args["row"], nullptr);
}

TEST_F(CurrencyRepositoryTest, AFailedWriteHandsNothingOver) {
  runUntilComplete(repository->create(currency("c1", "EUR")));
  // A rate that refers to c1 is what makes deleting that currency fail below.
  runUntilComplete(fixture.db().exchangeRatesDao().createExchangeRate(ExchangeRatesCompanion::insert("c1", 0.9)));
  // Drops the call of the successful create, so an empty list later speaks for the two failed
  // writes only.
  fixture.interceptor->clear();

  // The id is new but the code EUR is taken, which is enough for the create to fail.
  EXPECT_NE(failureOf([&] { runUntilComplete(repository->create(currency("c2", "EUR"))); }), "no failure");
  EXPECT_NE(failureOf([&] { runUntilComplete(repository->deleteById("c1")); }), "no failure");
  EXPECT_TRUE(fixture.interceptor->calls.empty());
  EXPECT_EQ(runUntilComplete(repository->getAll()).size(), 1u);
}

TEST_F(CurrencyRepositoryTest, AFailedHandOverTakesTheWriteWithIt) {
  // Makes the next hand-over fail, after which the row must be gone although the currency itself
  // was valid.
  fixture.interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(repository->create(currency("c1", "EUR"))), std::exception);
  EXPECT_TRUE(runUntilComplete(repository->getAll()).empty());
}

TEST(CurrencyViewModelTest, CopiesTheSixFieldsAndPrintsThem) {
  const CurrencyViewModel model = CurrencyViewModel::fromCurrency(currency("c1", "USD", true));
  EXPECT_EQ(model, (CurrencyViewModel{"c1", "USD", "USD name", 1.0, "$", true}));
  EXPECT_EQ(valueText(model),
            "CurrencyViewModel(id: c1, code: USD, name: USD name, exchangeRate: 1.0, symbol: $, isBase: true)");
  // Hashing the same value twice must agree, as unordered containers require.
  EXPECT_EQ(std::hash<CurrencyViewModel>{}(model), std::hash<CurrencyViewModel>{}(model));
}

TEST(ExchangeRateRepositoryTest, ListsTheStoredRatesNewestFirst) {
  RepositoryFixture fixture;
  runUntilComplete(fixture.read(currencyRepositoryProvider)->create(currency("c1", "EUR")));
  auto& rates = fixture.db().exchangeRatesDao();
  // The older rate is stored first, so a list in insertion order would fail the check; 2000
  // seconds must come before 1000.
  runUntilComplete(rates.createExchangeRate(
      ExchangeRatesCompanion::insert("c1", 0.8, {.id = "old", .createdAt = DateTime::fromSeconds(1000)})));
  runUntilComplete(rates.createExchangeRate(
      ExchangeRatesCompanion::insert("c1", 0.9, {.id = "new", .createdAt = DateTime::fromSeconds(2000)})));
  fixture.interceptor->clear();

  const std::vector<ExchangeRate> all = runUntilComplete(fixture.read(exchangeRateRepositoryProvider)->getAll());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "new");
  EXPECT_EQ(all[1].id, "old");
}

}  // namespace
}  // namespace tarvex::testing
