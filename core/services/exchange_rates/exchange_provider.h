// SPDX-License-Identifier: MIT
#pragma once
// The six web rate services the currencies screen can fetch from: their
// display names (shown, stored under "exchangeRateProvider", used in error
// texts), the request each one takes and how each answer is read. Nothing
// here talks to the network; network/exchange_rates sends the requests.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvex {

enum class ExchangeProvider { frankfurter, openExchangeRates, theRatesApi, currencyConverterLive, rateFeed, eltoque };

/// Every member, in declaration order (the order a stored name is matched in).
inline constexpr std::array<ExchangeProvider, 6> kExchangeProviders = {
    ExchangeProvider::frankfurter,           ExchangeProvider::openExchangeRates, ExchangeProvider::theRatesApi,
    ExchangeProvider::currencyConverterLive, ExchangeProvider::rateFeed,          ExchangeProvider::eltoque};

/// The drop-down's order.
inline constexpr std::array<ExchangeProvider, 6> kExchangeProviderChoices = {
    ExchangeProvider::theRatesApi,           ExchangeProvider::frankfurter, ExchangeProvider::openExchangeRates,
    ExchangeProvider::currencyConverterLive, ExchangeProvider::rateFeed,    ExchangeProvider::eltoque};

std::string_view displayName(ExchangeProvider provider);
/// The member's name ("theRatesApi"), for configuration keys.
std::string_view memberName(ExchangeProvider provider);
/// The bundled 20 × 20 icon, relative to the bundle's data folder.
std::string_view iconPath(ExchangeProvider provider);

/// The first member whose display name equals `name` exactly; theRatesApi
/// for none or a name that matches no member.
ExchangeProvider providerFromName(const std::optional<std::string>& name);

/// Code to rate (units of that currency one unit of the base buys), in the
/// order of the answer; setting a code already there replaces its rate in
/// place.
class ExchangeRates {
 public:
  void set(const std::string& code, double rate);
  std::optional<double> find(std::string_view code) const;
  const std::vector<std::pair<std::string, double>>& entries() const noexcept { return entries_; }
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool operator==(const ExchangeRates&) const = default;

 private:
  std::vector<std::pair<std::string, double>> entries_;
};

/// Where a provider lives and the two access credentials. The credentials
/// never appear in a text this layer makes.
struct ExchangeRateAccess {
  /// Origin (scheme and host, no trailing slash) per member, in kExchangeProviders order.
  std::array<std::string, 6> origins;
  std::string openExchangeRatesKey;
  std::string eltoqueToken;

  const std::string& originOf(ExchangeProvider provider) const { return origins[static_cast<std::size_t>(provider)]; }
  /// The public origins and no credentials.
  static ExchangeRateAccess defaults();
};

/// What a provider still needs of the access before it can be asked: its
/// access key (Open Exchange Rates, elTOQUE) or an address (Rate Feed has no
/// public one).
enum class RateAccessGap { none, key, address };
RateAccessGap accessGapOf(ExchangeProvider provider, const ExchangeRateAccess& access);

struct RateRequest {
  std::string url;
  /// Header name and value; only elTOQUE sends one.
  std::vector<std::pair<std::string, std::string>> headers;
};

/// The one GET of a fetch for `base` (percent-encoded as a query value).
RateRequest rateRequest(ExchangeProvider provider, const ExchangeRateAccess& access, std::string_view base);

/// The rates of a 200 answer's body for `base`.
/// @throw nlohmann::json::parse_error for a body that is not JSON;
/// nlohmann::json::type_error when the top level or the chosen member is no
/// object or a rate is no number; std::runtime_error "elTOQUE no soporta …
/// como moneda base" when elTOQUE does not quote the base above 0.
ExchangeRates readRateAnswer(ExchangeProvider provider, std::string_view body, std::string_view base);

/// "Error del proveedor <name>: <status>".
std::string providerErrorText(ExchangeProvider provider, int status);
inline constexpr std::string_view kRateTimeoutText = "Timeout al consultar tasas";

/// `text` with every occurrence of the credentials replaced by "***", for
/// errors that come from the transport.
std::string withoutCredentials(std::string text, const ExchangeRateAccess& access);

}  // namespace tarvex
