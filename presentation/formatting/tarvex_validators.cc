// SPDX-License-Identifier: MIT
#include "presentation/formatting/tarvex_validators.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/l10n/app_localizations.h"
#include "core/utils/trim.h"

namespace tarvex {
namespace {

// Checks form texts by hand-written scanning and answers with an error text or none. Each
// validator trims its input first, then hands the trimmed text to a helper that judges it as a
// whole: finiteNumber for numbers, matchesEmailPattern for addresses. The helpers only say whether
// the text fits; the public methods choose the message.
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The whole text as a finite number, or none. from_chars reads no locale and
// takes no leading "+", which a typed number may carry.
std::optional<double> finiteNumber(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Three separate refusals: "1e999" gives a range error, "12kg" stops before the end, and "inf"
  // parses without error, so only isfinite catches it.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// What "^[\w.+-]+@([\w-]+\.)+[\w-]{2,}$" matches, read without a regular
// expression engine (whose recursion a long pasted text could exhaust).
bool matchesEmailPattern(std::string_view text) {
  const auto at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  for (char c : text.substr(0, at))
    if (!isWordChar(c) && c != '.' && c != '+' && c != '-') return false;
  const std::string_view domain = text.substr(at + 1);
  std::size_t labels = 0;
  std::size_t labelLength = 0;
  for (char c : domain) {
    if (c == '.') {
      // A dot with nothing before it, as in "a@.com", closes an empty label.
      if (labelLength == 0) return false;
      ++labels;
      labelLength = 0;
    } else if (isWordChar(c) || c == '-') {
      ++labelLength;
    } else {
      return false;  // a second "@" included
    }
  }
  return labels >= 1 && labelLength >= 2;
}

}  // namespace

std::optional<std::string> TarvexValidators::required(std::optional<std::string_view> value, std::string_view message) {
  if (!value || trimWhiteSpace(*value).empty()) return std::string(message);
  return std::nullopt;
}

std::optional<std::string> TarvexValidators::positiveNumber(std::optional<std::string_view> value,
                                                            std::string_view message) {
  if (!value) return std::string(message);
  const auto number = finiteNumber(trimWhiteSpace(*value));
  if (!number || *number <= 0) return std::string(message);
  return std::nullopt;
}

std::optional<std::string> TarvexValidators::email(const AppLocalizations& messages,
                                                   std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  const std::string text = trimWhiteSpace(*value);
  if (text.empty()) return std::nullopt;
  if (!matchesEmailPattern(text) || text.find("..") != std::string::npos)
    return std::string(messages.validationEmail());
  return std::nullopt;
}

}  // namespace tarvex
