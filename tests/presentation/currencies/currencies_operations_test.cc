// SPDX-License-Identifier: MIT
// The currencies screen's operations over a real database in local mode and
// a local HTTPS rate service.
#include "presentation/currencies/currencies_operations.h"

#include <gtest/gtest.h>

#include "core/preferences/preferences_store.h"
#include "core/providers/provider_container.h"
#include "core/settings/setting_keys.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/exchange_rates/rate_test_server.h"
#include "network/providers/exchange_rate_providers.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Drives the currency operations from rate fetch to stored row: a local server gives the quotes,
// the operations turn them into rates, and SQL queries check the currencies table. Quotes count
// units per one base unit while the table holds the inverse, so a quote of 400 is stored as
// 0.0025. Each test starts from the same four currencies with USD as the base. An answer has to be
// set on the server before the operation that asks for it.
class CurrenciesOperationsTest : public ::testing::Test {
 public:
  CurrenciesOperationsTest() {
    setDefaultLocaleName("en");
    auto store = runUntilComplete(PreferencesStore::open(folder.path() / "prefs"));
    // Each provider's address is pointed at the local server, so whichever one a test chooses, the
    // request stays on this machine.
    for (ExchangeProvider provider : kExchangeProviders)
      runUntilComplete(
          store->setString(ExchangeRatePreferenceKeys::originPrefix + std::string(memberName(provider)), rates.origin()));
    // Copied into a string of its own, which the client factory captures by value, as the factory
    // runs only when a client is first asked for.
    const std::string pin = rates.pin();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([store](Ref) { return readyTask(store); }),
        rateHttpClientProvider.overrideWith([pin](Ref&) -> std::shared_ptr<RateHttpClient> {
          return std::make_shared<SoupRateHttpClient>(systemClock(), std::chrono::seconds(10), pin);
        })});
    // ECU stands in the table under the name Euro, with no EUR row; the refresh test relies on
    // this pair.
    exec("INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) VALUES "
         "('usd', 'USD', 'Dólar', 1, '$', 1), ('ecu', 'ECU', 'Euro', 0.5, '€', 0), ('cup', 'CUP', 'Peso', 0.01, '$', 0), "
         "('mlc', 'MLC', 'MLC', 0.7, '$', 0)");
  }
  ~CurrenciesOperationsTest() override {
    container.reset();
    runUntilComplete(database->close());
  }

  void exec(const std::string& sql) { runUntilComplete(database->customStatement(sql)); }
  // Takes a query for one value. The outer SELECT casts it to text, so numbers can be read as
  // strings too; a NULL, or a query that finds no row, gives an empty string.
  std::string text(const std::string& sql) {
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // Puts the whole table on one line as code:rate:is_base, sorted by code, so one comparison also
  // shows rows that should not have changed.
  std::string stored() {
    return text("SELECT group_concat(code || ':' || exchange_rate || ':' || is_base, ' ') FROM "
                "(SELECT * FROM currencies ORDER BY code)");
  }

  // Comes first because the rate server and the database both take its path when they are built.
  testing::TemporaryFolder folder;
  testing::RateTestServer rates{folder.path()};
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(CurrenciesOperationsTest, ARefreshWritesTheQuotedRatesAndOffersOnlyStorableNewCodes) {
  // No stored provider: The Rates API.
  rates.answer("/api/latest?base=USD", 200,
               R"({"rates":{"EUR":2,"CUP":400,"USD":1,"GBP":0.8,"USDT":1,"BAD":0,"eur":3,"MLC":-1,"XYZ":1e-320}})");
  // Each usable quote is inverted before it is stored: CUP 400 gives 1/400 = 0.0025, and EUR 2
  // gives 0.5 for ECU.
  const RatesRefresh refresh = runUntilComplete(refreshRates(*container, "USD"));
  // ECU takes EUR's rate; MLC's unusable quote leaves it alone; the base is never written.
  EXPECT_EQ(stored(), "CUP:0.0025:0 ECU:0.5:0 MLC:0.7:0 USD:1.0:1");
  // Left out are the base, codes already in the table, USDT and eur, which are not three capital
  // letters, and BAD, whose quote is 0. XYZ drops out too: the inverse of 1e-320 is too large for
  // a double.
  EXPECT_EQ(refresh.offered, (std::vector<std::string>{"EUR", "GBP"}));

  // Codes are checked again here, so USDT is skipped though it was asked for. The rest are added
  // in the order given, with the code as name and "$" as symbol: GBP at 1/0.8 = 1.25, EUR at 1/2 =
  // 0.5.
  runUntilComplete(addOfferedCurrencies(*container, {"GBP", "USDT", "EUR"}, refresh.fetched));
  EXPECT_EQ(text("SELECT group_concat(code || ':' || name || ':' || exchange_rate || ':' || symbol, ' ') FROM "
                 "(SELECT * FROM currencies WHERE code IN ('GBP', 'EUR', 'USDT') ORDER BY rowid)"),
            "GBP:GBP:1.25:$ EUR:EUR:0.5:$");
}

TEST_F(CurrenciesOperationsTest, TheChosenProviderIsStoredAndUsedByTheNextRefresh) {
  // With no choice stored yet, the default provider is returned.
  EXPECT_EQ(runUntilComplete(storedRateProvider(*container)), ExchangeProvider::theRatesApi);
  rates.answer("/latest?from=USD", 200, R"({"rates":{"CUP":200}})");
  // Choosing a provider also fetches from it once, so the answer above must already be set.
  runUntilComplete(chooseRateProvider(*container, ExchangeProvider::frankfurter, "USD"));
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'exchangeRateProvider'"), "Frankfurter");
  EXPECT_EQ(stored(), "CUP:0.01:0 ECU:0.5:0 MLC:0.7:0 USD:1.0:1") << "a test fetch writes nothing";
  runUntilComplete(refreshRates(*container, "USD"));
  // The quote of 200 gives 1/200 = 0.005, which shows that the refresh used the provider chosen
  // above.
  EXPECT_EQ(text("SELECT exchange_rate FROM currencies WHERE code = 'CUP'"), "0.005");

  rates.answer("/latest?from=EUR", 500, "{}");
  EXPECT_EQ(failureOf([&] { runUntilComplete(refreshRates(*container, "EUR")); }),
            "Error del proveedor Frankfurter: 500");
}

TEST_F(CurrenciesOperationsTest, SavesFollowTheFormRulesAndDeletesOfCurrenciesInUseAreTold) {
  EXPECT_EQ(failureOf([&] { runUntilComplete(saveCurrency(*container, std::nullopt, {"US", "Dólar", "1", "$"})); }),
            "Code must be 3 uppercase letters");
  // No id means a new currency. Code and name are trimmed and the code is put in capitals; the
  // typed 0.8 counts units per base, so 1.25 is stored.
  runUntilComplete(saveCurrency(*container, std::nullopt, {"gbp ", " Libra ", "0.8", "£"}));
  EXPECT_EQ(text("SELECT name || ':' || exchange_rate || ':' || is_base FROM currencies WHERE code = 'GBP'"),
            "Libra:1.25:0");
  // A code another currency has: the database refuses it.
  EXPECT_NE(failureOf([&] { runUntilComplete(saveCurrency(*container, std::nullopt, {"GBP", "Otra", "1", "£"})); }),
            "no failure");

  // This row refers to the peso, and that is what makes the delete below fail.
  exec("INSERT INTO exchange_rates (id, currency_id, rate) VALUES ('r1', 'cup', 0.01)");
  const std::string refused = failureOf([&] { runUntilComplete(deleteCurrency(*container, "cup")); });
  // The error is recognised by its text alone, so the last check makes sure that an unrelated
  // message is not taken for it.
  EXPECT_TRUE(isCurrencyInUseError(refused)) << refused;
  EXPECT_EQ(text("SELECT COUNT(*) FROM currencies WHERE id = 'cup'"), "1");
  EXPECT_FALSE(isCurrencyInUseError("Timeout al consultar tasas"));
}

}  // namespace
}  // namespace tarvex
