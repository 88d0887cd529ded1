// SPDX-License-Identifier: MIT
#include "presentation/sync/server_address_rules.h"

#include <charconv>
#include <vector>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Checks, splits and filters the sync server address a user types. serverAddressError() trims the
// text, cuts it at ":" and then at ".", and returns the message of the first check that fails.
// parseTypedServerAddress() runs those checks before it cuts out host and port, so its own parsing
// can rely on them. The pieces in between are views into the caller's text; strings are built for
// what is returned.
std::string_view trimmedAddressPart(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Empty parts are kept: "1..2" cut at "." gives "1", "" and "2". Callers count the parts, so
// dropping empty ones would let "1..2.3.4" pass as four octets. The parts point into `text` and
// must not outlive it.
std::vector<std::string_view> splitAddress(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A whole number written in plain digits within [low, high].
bool isWholeNumberIn(std::string_view text, int low, int high) {
  // Nine digits at most fit an int, so the value cannot overflow; leading zeros count towards the
  // nine.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit: "12a" yields 12 with `end` before
  // the "a", which this comparison refuses.
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  return value >= low && value <= high;
}

struct AddressParts {
  std::string_view host;
  std::optional<std::string_view> port;
};

}  // namespace

std::optional<std::string> serverAddressError(const AppLocalizations& messages, std::string_view text) {
  const std::string_view address = trimmedAddressPart(text);
  if (address.empty()) return std::string(messages.validationHostRequired());

  AddressParts parts{address, std::nullopt};
  if (address.find(':') != std::string_view::npos) {
    const auto pieces = splitAddress(address, ':');
    if (pieces.size() != 2) return std::string(messages.sFormatoInvalidoUsaIpPuerto());
    parts = {trimmedAddressPart(pieces[0]), trimmedAddressPart(pieces[1])};
  }
  if (parts.host.empty()) return std::string(messages.sFaltaLaDireccionIp());

  const auto octets = splitAddress(parts.host, '.');
  if (octets.size() != 4) return std::string(messages.sLaIpDebeTener4OctetosEj192());
  for (std::string_view octet : octets) {
    // The same text in every language.
    if (!isWholeNumberIn(octet, 0, 255))
      return "Octeto inválido: \"" + std::string(octet) + "\". Debe estar entre 0 y 255";
  }
  if (parts.port && !isWholeNumberIn(*parts.port, 1, 65535))
    return std::string(messages.sPuertoInvalidoDebeEstarEntre1Y65535());
  return std::nullopt;
}

std::optional<TypedServerAddress> parseTypedServerAddress(std::string_view text) {
  const std::string_view address = trimmedAddressPart(text);
  if (serverAddressError(*currentL10n(), address)) return std::nullopt;
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return TypedServerAddress{std::string(address), kDefaultSyncServerPort};
  // The 0 is a placeholder: the checks have passed, so from_chars below finds a number from 1 to
  // 65535.
  TypedServerAddress parsed{std::string(trimmedAddressPart(address.substr(0, colon))), 0};
  const std::string_view port = trimmedAddressPart(address.substr(colon + 1));
  std::from_chars(port.data(), port.data() + port.size(), parsed.port);
  return parsed;
}

// Characters are dropped one by one and their order is not checked, so "1::2" comes through
// unchanged.
std::string filterServerAddressInput(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.' || c == ':') kept.push_back(c);
  return kept;
}

}  // namespace tarvex
