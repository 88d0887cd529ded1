// SPDX-License-Identifier: MIT
#include "core/services/exchange_rates/exchange_provider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/failure_of.h"

namespace tarvex {
namespace {

using testing::failureOf;

// Runs the exchange rate functions on fixed input: building the request for a provider, finding a
// provider by name, telling what a provider still lacks, reading an answer body and wording
// errors. The tests call them directly and share no state. Where complete access data is needed it
// comes from this helper, which fills in the origins, a key and a token, so that a gap or a leaked
// credential seen in a test comes from the function under test.
ExchangeRateAccess testAccess() {
  ExchangeRateAccess access;
  // Numbering the origins makes the host in an expected URL show which slot a provider reads: a
  // host of o5 means index 5.
  for (std::size_t i = 0; i < access.origins.size(); ++i) access.origins[i] = "https://o" + std::to_string(i);
  access.openExchangeRatesKey = "0123456789abcdef0123456789abcdef";
  access.eltoqueToken = "tok.en.value";
  return access;
}

TEST(ExchangeProviderTest, EachProviderRequestsItsPathAndOnlyElToqueSendsAHeader) {
  struct Case {
    ExchangeProvider provider;
    std::string base;
    std::string url;
  };
  // The two rateFeed rows share one URL, as that provider does not send the base. The last row
  // checks percent encoding: & becomes %26 and = becomes %3D, so a base cannot add query
  // parameters of its own.
  const std::vector<Case> cases = {
      {ExchangeProvider::frankfurter, "USD", "https://o0/latest?from=USD"},
      {ExchangeProvider::openExchangeRates, "EUR",
       "https://o1/api/latest.json?app_id=0123456789abcdef0123456789abcdef&base=EUR"},
      {ExchangeProvider::theRatesApi, "USD", "https://o2/api/latest?base=USD"},
      {ExchangeProvider::currencyConverterLive, "CUP", "https://o3/api/v1/rates?base=CUP"},
      {ExchangeProvider::rateFeed, "USD", "https://o4/data/rates.json"},
      {ExchangeProvider::rateFeed, "EUR", "https://o4/data/rates.json"},
      {ExchangeProvider::eltoque, "USD", "https://o5/v1/trmi"},
      {ExchangeProvider::theRatesApi, "A&B=C", "https://o2/api/latest?base=A%26B%3DC"},
  };
  for (const Case& c : cases) {
    const RateRequest request = rateRequest(c.provider, testAccess(), c.base);
    EXPECT_EQ(request.url, c.url) << displayName(c.provider);
    if (c.provider == ExchangeProvider::eltoque) {
      ASSERT_EQ(request.headers.size(), 1u);
      EXPECT_EQ(request.headers[0], std::make_pair(std::string("Authorization"), std::string("Bearer tok.en.value")));
    } else {
      EXPECT_TRUE(request.headers.empty()) << displayName(c.provider);
    }
  }
}

TEST(ExchangeProviderTest, AStoredNameSelectsByExactDisplayNameElseTheRatesApi) {
  EXPECT_EQ(providerFromName("Frankfurter"), ExchangeProvider::frankfurter);
  EXPECT_EQ(providerFromName("elTOQUE"), ExchangeProvider::eltoque);
  EXPECT_EQ(providerFromName("Rate Feed"), ExchangeProvider::rateFeed);
  // A wrong letter case, an empty text and no text at all take the same fallback.
  for (const std::optional<std::string>& other :
       {std::optional<std::string>("frankfurter"), std::optional<std::string>(""), std::optional<std::string>()})
    EXPECT_EQ(providerFromName(other), ExchangeProvider::theRatesApi);
  // The round trip over the whole list also fails if two providers share a display name, since one
  // name can lead back to only one of them.
  for (ExchangeProvider provider : kExchangeProviders)
    EXPECT_EQ(providerFromName(std::string(displayName(provider))), provider);
}

TEST(ExchangeProviderTest, AProviderLacksOnlyWhatItNeeds) {
  ExchangeRateAccess bare = ExchangeRateAccess::defaults();
  struct Case {
    ExchangeProvider provider;
    RateAccessGap withDefaults;
  };
  // The defaults lack a key for two providers and an address for rateFeed; the full access from
  // testAccess() leaves no gap for any of the six.
  for (const Case& c : {Case{ExchangeProvider::frankfurter, RateAccessGap::none},
                        Case{ExchangeProvider::openExchangeRates, RateAccessGap::key},
                        Case{ExchangeProvider::theRatesApi, RateAccessGap::none},
                        Case{ExchangeProvider::currencyConverterLive, RateAccessGap::none},
                        Case{ExchangeProvider::rateFeed, RateAccessGap::address},
                        Case{ExchangeProvider::eltoque, RateAccessGap::key}}) {
    EXPECT_EQ(accessGapOf(c.provider, bare), c.withDefaults) << displayName(c.provider);
    EXPECT_EQ(accessGapOf(c.provider, testAccess()), RateAccessGap::none) << displayName(c.provider);
  }
}

TEST(ExchangeProviderTest, AnswersAreReadInTheirOrderWithIntegersAsDoubles) {
  // EUR, CUP, ARS is not alphabetical, so a reader using plain nlohmann::json objects, which sort
  // their keys, would fail here with ARS first.
  const ExchangeRates rates =
      readRateAnswer(ExchangeProvider::frankfurter, R"({"base":"USD","rates":{"EUR":0.9,"CUP":1,"ARS":987.654321}})",
                     "USD");
  ASSERT_EQ(rates.size(), 3u);
  EXPECT_EQ(rates.entries()[0], std::make_pair(std::string("EUR"), 0.9));
  EXPECT_EQ(rates.entries()[1], std::make_pair(std::string("CUP"), 1.0));
  EXPECT_EQ(rates.entries()[2], std::make_pair(std::string("ARS"), 987.654321));
  // Missing or null rates mean an empty result, not an error.
  EXPECT_TRUE(readRateAnswer(ExchangeProvider::theRatesApi, R"({"base":"USD"})", "USD").empty());
  EXPECT_TRUE(readRateAnswer(ExchangeProvider::openExchangeRates, R"({"rates":null})", "USD").empty());
}

TEST(ExchangeProviderTest, RateFeedTakesEcbThenCurrencyApiThenTheWholeAnswer) {
  EXPECT_EQ(readRateAnswer(ExchangeProvider::rateFeed, R"({"ecb":{"EUR":2},"currencyApi":{"EUR":3}})", "X").find("EUR"),
            2.0);
  // A null ecb counts as absent, and the next member is tried.
  EXPECT_EQ(readRateAnswer(ExchangeProvider::rateFeed, R"({"ecb":null,"currencyApi":{"EUR":3}})", "X").find("EUR"), 3.0);
  EXPECT_EQ(readRateAnswer(ExchangeProvider::rateFeed, R"({"EUR":4,"USD":1})", "X").find("EUR"), 4.0);
}

TEST(ExchangeProviderTest, MalformedAnswersFailWithTheReadersErrors) {
  EXPECT_THROW(readRateAnswer(ExchangeProvider::frankfurter, "not json", "USD"), nlohmann::json::parse_error);
  EXPECT_THROW(readRateAnswer(ExchangeProvider::frankfurter, "[1,2]", "USD"), nlohmann::json::type_error);
  EXPECT_THROW(readRateAnswer(ExchangeProvider::frankfurter, R"({"rates":[1]})", "USD"), nlohmann::json::type_error);
  EXPECT_THROW(readRateAnswer(ExchangeProvider::frankfurter, R"({"rates":{"EUR":"0.9"}})", "USD"),
               nlohmann::json::type_error);
  EXPECT_THROW(readRateAnswer(ExchangeProvider::eltoque, R"({"tasas":{"USD":"400"}})", "USD"),
               nlohmann::json::type_error);
}

TEST(ExchangeProviderTest, ElToqueQuotesInCupAreRebasedOntoTheBase) {
  // Quotes are CUP per unit. For base USD each rate is 400 divided by the quote: CUP 400 / 1, USD
  // 400 / 400 = 1, EUR 400 / 420. ECU comes out as EUR, and MLC is left out because its 0 cannot
  // be a divisor.
  const std::string answer = R"({"tasas":{"USD":400,"ECU":420,"MLC":0}})";
  const ExchangeRates usd = readRateAnswer(ExchangeProvider::eltoque, answer, "USD");
  ASSERT_EQ(usd.size(), 3u);
  EXPECT_EQ(usd.entries()[0], std::make_pair(std::string("CUP"), 400.0));
  EXPECT_EQ(usd.entries()[1], std::make_pair(std::string("USD"), 1.0));
  EXPECT_EQ(usd.entries()[2], std::make_pair(std::string("EUR"), 400.0 / 420.0));
  EXPECT_EQ(usd.find("MLC"), std::nullopt);

  const ExchangeRates cup = readRateAnswer(ExchangeProvider::eltoque, answer, "CUP");
  EXPECT_EQ(cup.find("CUP"), 1.0);
  EXPECT_EQ(cup.find("USD"), 0.0025);
  EXPECT_EQ(cup.find("EUR"), 1.0 / 420.0);

  // The base is looked up under the code used in the answer, before the renaming: ECU works and
  // gives 420 / 420 = 1, while EUR is refused. MLC with its 0 is refused as well, and so is USD
  // when there are no quotes at all.
  EXPECT_EQ(readRateAnswer(ExchangeProvider::eltoque, answer, "ECU").find("EUR"), 1.0);
  EXPECT_EQ(failureOf([&] { readRateAnswer(ExchangeProvider::eltoque, answer, "EUR"); }),
            "elTOQUE no soporta EUR como moneda base");
  EXPECT_EQ(failureOf([&] { readRateAnswer(ExchangeProvider::eltoque, answer, "MLC"); }),
            "elTOQUE no soporta MLC como moneda base");
  EXPECT_EQ(failureOf([&] { readRateAnswer(ExchangeProvider::eltoque, "{}", "USD"); }),
            "elTOQUE no soporta USD como moneda base");
  // A CUP quote in the answer replaces the starting 1.
  EXPECT_EQ(readRateAnswer(ExchangeProvider::eltoque, R"({"tasas":{"CUP":2,"USD":400}})", "CUP").find("USD"),
            2.0 / 400.0);
}

TEST(ExchangeProviderTest, ErrorTextsNameTheProviderAndNeverACredential) {
  EXPECT_EQ(providerErrorText(ExchangeProvider::frankfurter, 404), "Error del proveedor Frankfurter: 404");
  const ExchangeRateAccess access = testAccess();
  // The key inside the URL and the token after Bearer each become ***, while the text around them
  // stays as it was.
  EXPECT_EQ(withoutCredentials("GET https://o1/api/latest.json?app_id=0123456789abcdef0123456789abcdef failed: "
                               "Bearer tok.en.value",
                               access),
            "GET https://o1/api/latest.json?app_id=*** failed: Bearer ***");
}

}  // namespace
}  // namespace tarvex
