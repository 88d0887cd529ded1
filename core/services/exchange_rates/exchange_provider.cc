// SPDX-License-Identifier: MIT
#include "core/services/exchange_rates/exchange_provider.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

#include "core/values/value_type.h"

namespace tarvex {
namespace {

// Describes six web rate services in one table, turns a provider, its access data and a base
// currency into a request, and turns the body of the answer into rates. The calls belong in that
// order: accessGapOf(), rateRequest(), then readRateAnswer() on the fetched body. Answers differ
// by service, so reading picks the member that holds the rates, and elTOQUE's CUP quotes are
// converted to the requested base.
struct ProviderFacts {
  std::string_view member;
  std::string_view display;
  std::string_view icon;
  std::string_view origin;
};

// Rows follow the declaration order of ExchangeProvider, because factsOf() uses the member's value
// as the index; a new or moved member needs its row in the same place. Origins end without a slash
// since rateRequest() appends paths that begin with one.
constexpr std::array<ProviderFacts, 6> kProviderFacts = {{
    {"frankfurter", "Frankfurter", "icons/exchange/frankfurter.png", "https://api.frankfurter.app"},
    {"openExchangeRates", "Open Exchange Rates", "icons/exchange/open-exchange.svg", "https://openexchangerates.org"},
    {"theRatesApi", "The Rates API (ECB)", "icons/exchange/the-rates-api.png", "https://api.theratesapi.com"},
    {"currencyConverterLive", "Currency Converter Live", "icons/exchange/currency-converter-live.png",
     "https://currency-converter.live"},
    {"rateFeed", "Rate Feed", "icons/exchange/rate-feed.png", ""},  // no public service: a deployment gives it
    {"eltoque", "elTOQUE", "icons/exchange/eltoque.png", "https://tasas.eltoque.com"},
}};

const ProviderFacts& factsOf(ExchangeProvider provider) { return kProviderFacts[static_cast<std::size_t>(provider)]; }

// Escapes reserved characters and non-ASCII bytes, so "A&B" becomes "A%26B" and cannot start
// another parameter. GLib allocates the result, hence the copy and g_free().
std::string queryValue(std::string_view text) {
  char* escaped = g_uri_escape_string(std::string(text).c_str(), nullptr, FALSE);
  std::string out(escaped);
  g_free(escaped);
  return out;
}

// One value that is no number rejects the whole object, so a caller never gets a partly read set.
ExchangeRates ratesOfObject(const Json& object) {
  if (!object.is_object())
    throw Json::type_error::create(302, "type must be object, but is " + std::string(object.type_name()),
                                             &object);
  ExchangeRates rates;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().is_number())
      throw Json::type_error::create(
          302, "type must be number, but is " + std::string(it.value().type_name()), &it.value());
    rates.set(it.key(), it.value().get<double>());
  }
  return rates;
}

// A missing or null member reads as an object without rates; a member of another type is returned
// as it is, and ratesOfObject() then throws. The result may refer into `answer`, so it must not
// outlive it.
const Json& memberOrEmpty(const Json& answer, const char* name) {
  static const Json kEmptyObject = Json::object();
  auto it = answer.find(name);
  if (it == answer.end() || it->is_null()) return kEmptyObject;
  return *it;
}

// elTOQUE quotes each currency in CUP per unit: rebase onto `base`.
ExchangeRates rebasedFromCup(const Json& answer, std::string_view base) {
  // With USD as base, USD quoted at 400 and ECU at 500, perBase is 400: CUP becomes 400, USD 1 and
  // EUR 400 / 500 = 0.8.
  const ExchangeRates quoted = ratesOfObject(memberOrEmpty(answer, "tasas"));
  ExchangeRates lookup;
  // The quotes are in CUP, so it gets 1 here and can serve as base even when the answer does not
  // list it.
  lookup.set("CUP", 1.0);
  for (const auto& [code, value] : quoted.entries()) lookup.set(code, value);
  const std::optional<double> perBase = lookup.find(base);
  if (!perBase || !(*perBase > 0))
    throw std::runtime_error("elTOQUE no soporta " + std::string(base) + " como moneda base");
  ExchangeRates rates;
  rates.set("CUP", *perBase / 1.0);
  for (const auto& [code, value] : quoted.entries()) {
    // A zero quote would divide by zero below, so such a currency is left out.
    if (!(value > 0)) continue;
    rates.set(code == "ECU" ? "EUR" : code, *perBase / value);
  }
  return rates;
}

}  // namespace

std::string_view displayName(ExchangeProvider provider) { return factsOf(provider).display; }
std::string_view memberName(ExchangeProvider provider) { return factsOf(provider).member; }
std::string_view iconPath(ExchangeProvider provider) { return factsOf(provider).icon; }

// Compares display names with case, so "frankfurter" does not match "Frankfurter" and falls back
// to theRatesApi. Changing a display name would do the same to names already stored.
ExchangeProvider providerFromName(const std::optional<std::string>& name) {
  if (name)
    for (ExchangeProvider provider : kExchangeProviders)
      if (displayName(provider) == *name) return provider;
  return ExchangeProvider::theRatesApi;
}

// A linear search over a vector keeps the order of insertion, which entries() exposes and
// operator== takes into account.
void ExchangeRates::set(const std::string& code, double rate) {
  for (auto& entry : entries_)
    if (entry.first == code) {
      entry.second = rate;
      return;
    }
  entries_.emplace_back(code, rate);
}

std::optional<double> ExchangeRates::find(std::string_view code) const {
  for (const auto& [key, rate] : entries_)
    if (key == code) return rate;
  return std::nullopt;
}

ExchangeRateAccess ExchangeRateAccess::defaults() {
  ExchangeRateAccess access;
  for (std::size_t i = 0; i < kProviderFacts.size(); ++i) access.origins[i] = std::string(kProviderFacts[i].origin);
  return access;
}

RateAccessGap accessGapOf(ExchangeProvider provider, const ExchangeRateAccess& access) {
  if (access.originOf(provider).empty()) return RateAccessGap::address;
  if (provider == ExchangeProvider::openExchangeRates && access.openExchangeRatesKey.empty()) return RateAccessGap::key;
  if (provider == ExchangeProvider::eltoque && access.eltoqueToken.empty()) return RateAccessGap::key;
  return RateAccessGap::none;
}

// Does not check the access: an empty origin would leave a bare path as the URL, so accessGapOf()
// should have returned none first. The Rate Feed and elTOQUE URLs carry no base.
RateRequest rateRequest(ExchangeProvider provider, const ExchangeRateAccess& access, std::string_view base) {
  const std::string origin = access.originOf(provider);
  const std::string code = queryValue(base);
  switch (provider) {
    case ExchangeProvider::frankfurter:
      return {origin + "/latest?from=" + code, {}};
    case ExchangeProvider::openExchangeRates:
      return {origin + "/api" + "/latest.json?app_id=" + queryValue(access.openExchangeRatesKey) + "&base=" + code, {}};
    case ExchangeProvider::theRatesApi:
      return {origin + "/api/latest?base=" + code, {}};
    case ExchangeProvider::currencyConverterLive:
      return {origin + "/api/v1/rates?base=" + code, {}};
    case ExchangeProvider::rateFeed:
      return {origin + "/data/rates.json", {}};
    case ExchangeProvider::eltoque:
      return {origin + "/v1/trmi", {{"Authorization", "Bearer " + access.eltoqueToken}}};
  }
  throw std::invalid_argument("unknown exchange provider");
}

ExchangeRates readRateAnswer(ExchangeProvider provider, std::string_view body, std::string_view base) {
  const Json answer = Json::parse(body);
  if (!answer.is_object())
    throw Json::type_error::create(302, "type must be object, but is " + std::string(answer.type_name()),
                                             &answer);
  switch (provider) {
    case ExchangeProvider::rateFeed: {
      // "ecb" wins when both are present; with neither, the top level itself is read as the rates.
      for (const char* member : {"ecb", "currencyApi"}) {
        auto it = answer.find(member);
        if (it != answer.end() && !it->is_null()) return ratesOfObject(*it);
      }
      return ratesOfObject(answer);
    }
    case ExchangeProvider::eltoque:
      return rebasedFromCup(answer, base);
    default:
      return ratesOfObject(memberOrEmpty(answer, "rates"));
  }
}

std::string providerErrorText(ExchangeProvider provider, int status) {
  return "Error del proveedor " + std::string(displayName(provider)) + ": " + std::to_string(status);
}

std::string withoutCredentials(std::string text, const ExchangeRateAccess& access) {
  for (const std::string* secret : {&access.openExchangeRatesKey, &access.eltoqueToken}) {
    // find() matches an empty text at every position, so an empty credential would keep the loop
    // below inserting asterisks without end.
    if (secret->empty()) continue;
    // The search resumes after the three asterisks just written, so the mask itself is not matched
    // again.
    for (std::size_t at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at + 3))
      text.replace(at, secret->size(), "***");
  }
  return text;
}

}  // namespace tarvex
