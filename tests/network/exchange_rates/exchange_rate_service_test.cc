// SPDX-License-Identifier: MIT
#include "network/exchange_rates/exchange_rate_service.h"

#include <gtest/gtest.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "network/exchange_rates/rate_test_server.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

class ExchangeRateServiceTest : public ::testing::Test {
 protected:
  ExchangeRateAccess access() const {
    ExchangeRateAccess a;
    a.origins.fill(server.origin());
    a.openExchangeRatesKey = "0123456789abcdef0123456789abcdef";
    a.eltoqueToken = "header.payload.signature";
    return a;
  }
  std::shared_ptr<RateHttpClient> http(std::shared_ptr<Clock> clock = systemClock()) {
    return std::make_shared<SoupRateHttpClient>(clock, 10s, server.pin());
  }
  std::string failure(ExchangeProvider provider, const std::string& base, std::shared_ptr<RateHttpClient> client) {
    ExchangeRateService service(provider, access(), std::move(client));
    try {
      testing::runUntilComplete(service.fetchRates(base));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no failure";
  }

  testing::TemporaryFolder folder;
  testing::RateTestServer server{folder.path()};
};

TEST_F(ExchangeRateServiceTest, FetchesOneAnswerPerProviderWithItsRequest) {
  server.answer("/latest?from=USD", 200, R"({"rates":{"EUR":0.5,"GBP":1}})");
  server.answer("/api/latest.json?app_id=0123456789abcdef0123456789abcdef&base=EUR", 200, R"({"rates":{"USD":2}})");
  server.answer("/v1/trmi", 200, R"({"tasas":{"USD":400,"ECU":420}})");

  ExchangeRateService frankfurter(ExchangeProvider::frankfurter, access(), http());
  const ExchangeRates rates = testing::runUntilComplete(frankfurter.fetchRates("USD"));
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates.entries()[0], std::make_pair(std::string("EUR"), 0.5));
  EXPECT_EQ(rates.find("GBP"), 1.0);
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].authorization, "");

  ExchangeRateService open(ExchangeProvider::openExchangeRates, access(), http());
  EXPECT_EQ(testing::runUntilComplete(open.fetchRates("EUR")).find("USD"), 2.0);

  ExchangeRateService eltoque(ExchangeProvider::eltoque, access(), http());
  EXPECT_EQ(testing::runUntilComplete(eltoque.fetchRates("USD")).find("CUP"), 400.0);
  EXPECT_EQ(server.seen().back().authorization, "Bearer header.payload.signature");
}

TEST_F(ExchangeRateServiceTest, FailuresCarryTheirTextsAndNoCredential) {
  server.answer("/latest?from=USD", 404, "{}");
  server.answer("/api/latest?base=USD", 200, "<html>");
  EXPECT_EQ(failure(ExchangeProvider::frankfurter, "USD", http()), "Error del proveedor Frankfurter: 404");
  EXPECT_EQ(failure(ExchangeProvider::openExchangeRates, "GBP", http()), "Error del proveedor Open Exchange Rates: 404");
  EXPECT_NE(failure(ExchangeProvider::theRatesApi, "USD", http()).find("parse error"), std::string::npos);

  // A certificate nobody trusts: the transport's error, without the key.
  auto untrusting = std::make_shared<SoupRateHttpClient>(systemClock(), 10s);
  const std::string refused = failure(ExchangeProvider::openExchangeRates, "EUR", untrusting);
  EXPECT_NE(refused, "no failure");
  EXPECT_EQ(refused.find(access().openExchangeRatesKey), std::string::npos) << refused;
}

TEST_F(ExchangeRateServiceTest, AProviderWithoutItsKeyOrAddressSaysSoAndAsksNothing) {
  ExchangeRateAccess keyless = access();
  keyless.openExchangeRatesKey.clear();
  keyless.eltoqueToken.clear();
  keyless.origins[static_cast<std::size_t>(ExchangeProvider::rateFeed)].clear();
  struct Case {
    ExchangeProvider provider;
    RefusalKind kind;
  };
  for (const Case& c : {Case{ExchangeProvider::openExchangeRates, RefusalKind::rateProviderNeedsKey},
                        Case{ExchangeProvider::eltoque, RefusalKind::rateProviderNeedsKey},
                        Case{ExchangeProvider::rateFeed, RefusalKind::rateProviderNeedsAddress}}) {
    ExchangeRateService service(c.provider, keyless, http());
    try {
      testing::runUntilComplete(service.fetchRates("USD"));
      ADD_FAILURE() << displayName(c.provider) << " fetched";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.kind(), c.kind) << displayName(c.provider);
      EXPECT_EQ(refusal.arguments(), std::vector<RefusalArgument>{std::string(displayName(c.provider))});
    }
  }
  EXPECT_TRUE(server.seen().empty());
  ExchangeRateService english(ExchangeProvider::openExchangeRates, keyless, http());
  try {
    testing::runUntilComplete(english.fetchRates("USD"));
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.message(*lookupAppLocalizations(Locale("en"))),
              "Open Exchange Rates needs an access key: an administrator enters it under Rate provider keys.");
  }
}

TEST_F(ExchangeRateServiceTest, NoWholeAnswerWithinTenSecondsIsATimeout) {
  server.holdBack("/latest?from=USD");
  auto clock = std::make_shared<testing::ManualClock>();
  ExchangeRateService service(ExchangeProvider::frankfurter, access(), http(clock));
  auto outcome = std::make_shared<std::string>();
  spawn([](ExchangeRateService& s, std::shared_ptr<std::string> out) -> Task<void> {
    try {
      co_await s.fetchRates("USD");
      *out = "no failure";
    } catch (const std::exception& error) {
      *out = error.what();
    }
  }(service, outcome));
  testing::runUntil([&] { return server.seen().size() == 1; }, 5s, "request not received");
  clock->advance(9999ms);
  testing::drainPending();
  EXPECT_EQ(*outcome, "");
  clock->advance(1ms);
  testing::runUntil([&] { return !outcome->empty(); }, 5s, "fetch did not end");
  EXPECT_EQ(*outcome, "Timeout al consultar tasas");
}

}  // namespace
}  // namespace tarvex
