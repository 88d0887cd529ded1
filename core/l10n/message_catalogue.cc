// SPDX-License-Identifier: MIT
#include "core/l10n/message_catalogue.h"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvex::l10n_detail {

namespace {

std::unique_ptr<icu::MessageFormat> parse(std::string_view pattern, const char* localeName) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  auto format = std::make_unique<icu::MessageFormat>(source, icu::Locale(localeName), parseError, status);
  if (U_FAILURE(status)) return nullptr;
  return format;
}

std::optional<std::string> formatWith(const icu::MessageFormat& format, std::span<const MessageArg> args) {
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
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString result;
  format.format(names.data(), values.data(), static_cast<int32_t>(values.size()), result, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  result.toUTF8String(out);
  return out;
}

// The parsed patterns of one thread, by table and index. Parsing is most of
// the cost of a message (plural rules and number skeletons are built then),
// and a MessageFormat builds parts of its state lazily while formatting, so
// one object must never be used by two threads at once: each thread keeps
// its own. Only the messages a thread formats are parsed.
class ThreadFormatCache {
 public:
  const icu::MessageFormat* get(const MessageTable& table, std::size_t index) {
    auto& slots = byTable_[&table];
    if (slots.empty()) slots.resize(table.texts.size());
    Slot& slot = slots[index];
    if (!slot.parsed) {
      slot.format = parse(table.texts[index], table.localeName);
      slot.parsed = true;
    }
    return slot.format.get();
  }

 private:
  struct Slot {
    std::unique_ptr<icu::MessageFormat> format;  // null when ICU refused the pattern
    bool parsed = false;
  };
  std::unordered_map<const MessageTable*, std::vector<Slot>> byTable_;
};

}  // namespace

std::string formatCatalogueMessage(const MessageTable& table, std::size_t index,
                                   std::span<const MessageArg> args) {
  thread_local ThreadFormatCache cache;
  const std::string_view pattern = table.texts[index];
  const icu::MessageFormat* format = cache.get(table, index);
  if (format == nullptr) return std::string(pattern);
  auto text = formatWith(*format, args);
  return text ? std::move(*text) : std::string(pattern);
}

std::optional<std::string> tryFormatMessage(std::string_view pattern, const char* localeName,
                                            std::span<const MessageArg> args) {
  const auto format = parse(pattern, localeName);
  if (!format) return std::nullopt;
  return formatWith(*format, args);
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
