// SPDX-License-Identifier: MIT
// Currencies and the stored exchange rates in client mode, over the real
// sync server: written by commands, read by its queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/currencies/remote_currency_repository.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/exchange_rates/remote_exchange_rate_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Exercises currencies and stored exchange rates from a client terminal, with the server holding
// the data. Commands answer with a CommandResult, so a refusal shows as success being false and
// not as an exception. After a write, text() confirms the server's row, rerunLiveQueries()
// refreshes the open watch, and awaitValue() takes the next numbered list from it. The terminal's
// own database is read separately, to tell what was fetched from the server from what has been
// replicated.
Currency currency(std::string id, std::string code, double rate, bool isBase = false) {
  return {.id = std::move(id), .code = code, .name = code + " name", .exchangeRate = rate, .symbol = "$",
          .isBase = isBase};
}

class RemoteCurrencyRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<CurrencyRepository> currencies() { return repository(currencyRepositoryProvider); }
};

TEST_F(RemoteCurrencyRepositoryTest, CurrenciesRoundTripThroughTheServer) {
  ASSERT_NE(std::dynamic_pointer_cast<RemoteCurrencyRepository>(currencies()), nullptr);
  // The fixture's own currencies are taken as the baseline, so the test does not depend on which
  // ones they are.
  const std::vector<Currency> seeded = runUntilComplete(currencies()->getAll());
  auto lists = record(currencies()->watchAll());
  // The first list of the watch must equal the one-shot read; the numbers passed to awaitValue()
  // further down count on from here.
  EXPECT_EQ(awaitValue(lists), seeded);

  const Currency euro = currency("cur-eur", "EUR", 0.9);
  const CommandResult created = runUntilComplete(currencies()->create(euro));
  // Streaming the error message tells why the server refused if this assertion fails.
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT code || ' ' || exchange_rate || ' ' || is_base FROM currencies WHERE id = 'cur-eur'"),
            "EUR 0.9 0");
  rerunLiveQueries();
  std::vector<Currency> expected = seeded;
  // The new currency is expected last, after the seeded ones.
  expected.push_back(euro);
  EXPECT_EQ(awaitValue(lists, 2), expected);

  const Currency dearer = currency("cur-eur", "EUR", 0.95);
  ASSERT_TRUE(runUntilComplete(currencies()->update(dearer)).success);
  EXPECT_EQ(text("SELECT exchange_rate FROM currencies WHERE id = 'cur-eur'"), "0.95");
  // The edited currency keeps its place in the list; only its rate moves from 0.9 to 0.95.
  expected.back() = dearer;
  rerunLiveQueries();  // until then a one-shot read shares the open live query's last rows
  EXPECT_EQ(awaitValue(lists, 3), expected);
  EXPECT_EQ(runUntilComplete(currencies()->getAll()), expected);

  // A new id with the code EUR already in use: the server refuses it and the client gets an error
  // message.
  const CommandResult duplicate = runUntilComplete(currencies()->create(currency("cur-eur-2", "EUR", 1)));
  EXPECT_FALSE(duplicate.success);
  EXPECT_TRUE(duplicate.errorMessage.has_value());
  // Counted on the server, to show that the refused currency left no row behind.
  EXPECT_EQ(count("currencies"), static_cast<std::int64_t>(expected.size()));

  ASSERT_TRUE(runUntilComplete(currencies()->deleteById("cur-eur")).success);
  EXPECT_EQ(text("SELECT COUNT(*) FROM currencies WHERE id = 'cur-eur'"), "0");
  rerunLiveQueries();
  // With the euro deleted, the fourth list is back to the baseline taken at the start.
  EXPECT_EQ(awaitValue(lists, 4), seeded);
}

TEST_F(RemoteCurrencyRepositoryTest, StoredExchangeRatesAreTheServersNewestFirst) {
  auto rates = repository(exchangeRateRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteExchangeRateRepository>(rates), nullptr);
  ASSERT_TRUE(runUntilComplete(currencies()->create(currency("cur-ves", "VES", 36.5))).success);
  // The two moments lie 86,400 seconds apart, exactly one day, and the older is inserted first so
  // that the newest-first order is not just insertion order.
  for (const auto& [id, rate, at] : {std::tuple{"er-old", 35.0, 1'700'000'000}, {"er-new", 36.5, 1'700'086'400}}) {
    // The rates are written straight into the server's database, without a client command.
    runUntilComplete(database->exchangeRates().insert(
        ExchangeRatesCompanion::insert("cur-ves", rate, {.id = id, .createdAt = DateTime::fromSeconds(at)})));
  }
  // The terminal holds no rates itself, so the two rows read next can only have come from the
  // server.
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM exchange_rates"), "0");

  const std::vector<ExchangeRate> stored = runUntilComplete(rates->getAll());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, "er-new");
  EXPECT_EQ(stored[0].currencyId, "cur-ves");
  EXPECT_DOUBLE_EQ(stored[0].rate, 36.5);
  EXPECT_EQ(stored[0].createdAt, DateTime::fromSeconds(1'700'086'400));
  EXPECT_EQ(stored[1].id, "er-old");
}


TEST_F(RemoteCurrencyRepositoryTest, TheBaseChangesOnTheServerInOneCommandAndACashierIsRefused) {
  ASSERT_TRUE(runUntilComplete(currencies()->create(currency("cur-eur", "EUR", 0.9))).success);
  // Code, rate and flag of every currency, kept to show that the refused attempt changes none of
  // them.
  const std::string before = text("SELECT group_concat(code || ':' || exchange_rate || ':' || is_base, ' ') FROM currencies");

  addUser("u-luis", "luis", "clave", UserRole::cashier);
  // A second terminal with its own folder, so the cashier's session stays apart from the
  // administrator's.
  testing::SyncClientTerminal cashier(folder.path() / "cashier");
  cashier.signInAndLoad(chosen(), "luis", "clave");
  // The cashier signs in and loads first; client mode then makes setBase() go to the server as a
  // command.
  cashier.container->read(syncModeProvider.notifier())->setClientMode();
  const CommandResult refused = runUntilComplete(cashier.container->read(currencyRepositoryProvider)->setBase("cur-eur"));
  EXPECT_FALSE(refused.success);
  EXPECT_TRUE(refused.errorMessage.has_value());
  EXPECT_EQ(text("SELECT group_concat(code || ':' || exchange_rate || ':' || is_base, ' ') FROM currencies"), before);

  const CommandResult accepted = runUntilComplete(currencies()->setBase("cur-eur"));
  ASSERT_TRUE(accepted.success) << accepted.errorMessage.value_or("");
  // Lists every base, so this also proves that the former one lost its flag.
  EXPECT_EQ(text("SELECT group_concat(id, ' ') FROM currencies WHERE is_base = 1"), "cur-eur");
  // As the base, the euro's rate goes from 0.9 to 1.0.
  EXPECT_EQ(text("SELECT exchange_rate FROM currencies WHERE id = 'cur-eur'"), "1.0");
  // The terminal's copy follows the server with a delay, so it is awaited before its bases are
  // counted.
  awaitReplica("SELECT group_concat(id, ' ') FROM currencies WHERE is_base = 1", "cur-eur");
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM currencies WHERE is_base = 1"), "1");
}

}  // namespace
}  // namespace tarvex
