// SPDX-License-Identifier: MIT
#include "repositories/currencies/currency_providers.h"

#include <gtest/gtest.h>

#include "data/daos/currencies_dao.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Checks the currency list that the providers publish and the USD base currency that is seeded
// when no base is stored. Listening to the currencies provider is what sets the seed off, so tests
// that need rows in place insert them before they call listUntil(). The interceptor records each
// write handed over, and insert() clears it, so that calls found later come from the seed alone.
// Table contents are read through the DAO, apart from the provider being tested.
Currency storedCurrency(std::string id, std::string code, bool isBase) {
  return {.id = std::move(id), .code = code, .name = code, .exchangeRate = 1.0, .symbol = "$", .isBase = isBase};
}

class CurrencyProvidersTest : public ::testing::Test {
 protected:
  // Every list the currencies provider gives until `done` holds of the latest.
  std::vector<std::vector<CurrencyViewModel>> listUntil(
      const std::function<bool(const std::vector<CurrencyViewModel>&)>& done) {
    std::vector<std::vector<CurrencyViewModel>> lists;
    // Firing immediately passes on a value the provider already holds, so a list that is ready
    // before listening is not missed.
    Subscription subscription = fixture.container->listen(
        currenciesStreamProvider,
        [&](const AsyncValue<std::vector<CurrencyViewModel>>& value) {
          // Loading and error states without a value are skipped; only real lists are collected.
          if (value.hasValue()) lists.push_back(value.value());
        },
        {}, /*fireImmediately=*/true);
    // The emptiness check comes first because back() on an empty vector is undefined.
    runUntil([&] { return !lists.empty() && done(lists.back()); }, kDefaultTimeout, "currencies");
    return lists;
  }
  std::vector<Currency> stored() { return runUntilComplete(fixture.db().currenciesDao().getAllCurrencies()); }
  void insert(const Currency& c) {
    runUntilComplete(fixture.read(currencyRepositoryProvider)->create(c));
    // Forgets the hand-over of this very insert, so a test can later expect no calls at all.
    fixture.interceptor->clear();
  }

  RepositoryFixture fixture;
};

TEST_F(CurrencyProvidersTest, AnEmptyTableFirstShowsNothingThenTheSeededBaseCurrency) {
  const auto lists = listUntil([](const auto& list) { return !list.empty(); });
  // Exactly two lists: the empty table, then the table with the seeded row, with nothing in
  // between or repeated.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_TRUE(lists[0].empty());
  ASSERT_EQ(lists[1].size(), 1u);
  const CurrencyViewModel& usd = lists[1][0];
  EXPECT_EQ(usd.code, "USD");
  EXPECT_EQ(usd.name, "US Dollar");
  EXPECT_EQ(usd.exchangeRate, 1.0);
  EXPECT_EQ(usd.symbol, "US$");
  EXPECT_TRUE(usd.isBase);
  // The id is generated, so only its length is checked: 36 characters, as in a hyphenated UUID.
  EXPECT_EQ(usd.id.size(), 36u);
  // The watch may show the row before the seed, resumed after its write, hands it over.
  testing::runUntil([&] { return !fixture.interceptor->calls.empty(); }, testing::kDefaultTimeout, "the seed's hand-over");
  EXPECT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"create currency"});
}

TEST_F(CurrencyProvidersTest, TablesWithABaseAreLeftAsTheyAre) {
  insert(storedCurrency("eur", "EUR", true));
  // Two rounds, each ended by invalidating the provider, show that a rebuild does not seed again
  // once a base exists.
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    listUntil([](const auto& list) { return list.size() == 1; });
    fixture.container->invalidate(currenciesStreamProvider);
    fixture.container->pump();
  }
  runUntilComplete(fixture.db().currenciesDao().getAllCurrencies());  // lets a seed in flight land
  EXPECT_EQ(stored().size(), 1u);
  // A seed would have been handed over like any other write, so no calls means that it wrote
  // nothing.
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(CurrencyProvidersTest, WithoutABaseTheSeedAddsUsdUnlessAUsdIsThere) {
  insert(storedCurrency("eur", "EUR", false));
  // The stored EUR is not a base, so the list grows from one row to two when the seeded USD lands.
  listUntil([](const auto& list) { return list.size() == 2; });
  EXPECT_EQ(stored()[1].code, "USD");
  EXPECT_TRUE(stored()[1].isBase);
}

TEST_F(CurrencyProvidersTest, ANonBaseUsdMakesTheSeedFailQuietlyAndLeavesNoBase) {
  insert(storedCurrency("usd", "USD", false));
  listUntil([](const auto& list) { return list.size() == 1; });
  // The stream above still delivered its list, so the failure is only visible by calling the seed
  // directly.
  EXPECT_THROW(runUntilComplete(ensureBaseCurrencyExists(fixture.read(currencyRepositoryProvider), RowStamps())),
               std::exception);
  EXPECT_EQ(stored().size(), 1u);
  // The USD row is there but not marked as base, and the provider answers with no value instead of
  // picking it.
  EXPECT_FALSE(runUntilComplete(firstResult(*fixture.container, baseCurrencyProvider)).has_value());
}

TEST_F(CurrencyProvidersTest, TheBaseCurrencyIsTheFirstMarkedInTableOrder) {
  insert(storedCurrency("a", "EUR", false));
  insert(storedCurrency("b", "GBP", true));
  insert(storedCurrency("c", "CHF", true));
  const std::optional<CurrencyViewModel> base = runUntilComplete(firstResult(*fixture.container, baseCurrencyProvider));
  ASSERT_TRUE(base.has_value());
  // Both b and c are marked; a is skipped for lacking the mark and b wins because it was stored
  // before c.
  EXPECT_EQ(base->id, "b");
}

TEST_F(CurrencyProvidersTest, TheSeedSwitchStartsOnAndEnableAnswersTrue) {
  EXPECT_TRUE(fixture.read(autoSeedEnabledProvider));
  // Enabling a switch that is already on still answers true and leaves it on.
  EXPECT_TRUE(fixture.read(autoSeedEnabledProvider.notifier())->enable());
  EXPECT_TRUE(fixture.read(autoSeedEnabledProvider));
}

}  // namespace
}  // namespace tarvex::testing
