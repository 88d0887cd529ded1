// SPDX-License-Identifier: MIT
#include "core/l10n/message_catalogue.h"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <charconv>
#include <utility>
#include <cmath>
#include <vector>

namespace tarvex::l10n_detail {

std::string formatMessage(std::string_view pattern, const char* localeName,
                          std::span<const MessageArg> args) {
  auto text = tryFormatMessage(pattern, localeName, args);
  return text ? std::move(*text) : std::string(pattern);
}

std::optional<std::string> tryFormatMessage(std::string_view pattern, const char* localeName,
                                            std::span<const MessageArg> args) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  icu::MessageFormat format(source, icu::Locale(localeName), parseError, status);
  if (U_FAILURE(status)) return std::nullopt;

  std::vector<icu::UnicodeString> names;
  std::vector<icu::Formattable> values;
  names.reserve(args.size());
  values.reserve(args.size());
  for (const MessageArg& arg : args) {
    names.emplace_back(icu::UnicodeString::fromUTF8(arg.name));
    if (arg.isCount) {
      values.emplace_back(static_cast<int64_t>(arg.countValue));
    } else {
      values.emplace_back(icu::UnicodeString::fromUTF8(icu::StringPiece(
          arg.textValue.data(), static_cast<int32_t>(arg.textValue.size()))));
    }
  }
  icu::UnicodeString result;
  format.format(names.data(), values.data(), static_cast<int32_t>(values.size()), result, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  result.toUTF8String(out);
  return out;
}

std::string shortestDecimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string out(buffer, result.ptr);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace tarvex::l10n_detail
