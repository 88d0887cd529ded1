// SPDX-License-Identifier: MIT
#pragma once

// The generated tables behind AppLocalizations and the helpers its generated
// accessors call. Screens and services use AppLocalizations; this header is
// for the catalogue itself and its tests.

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/l10n/message_key_count.h"

namespace tarvex::l10n_detail {

// The texts of one language, indexed like messageKeys(). A text of a message
// with arguments is its ICU MessageFormat pattern. Every view points into a
// string literal, so data() is also a NUL-terminated C string.
struct MessageTable {
  const char* localeName;
  std::span<const std::string_view, kMessageKeyCount> texts;
};

extern const MessageTable kMessageTable_es;
extern const MessageTable kMessageTable_en;
extern const MessageTable kMessageTable_de;
extern const MessageTable kMessageTable_fr;
extern const MessageTable kMessageTable_it;
extern const MessageTable kMessageTable_ja;
extern const MessageTable kMessageTable_pt;
extern const MessageTable kMessageTable_ru;
extern const MessageTable kMessageTable_zh;

struct MessageKey {
  const char* name;
  bool hasArguments;
  // How many parameters the key's accessor takes (0 for a plain text).
  std::size_t argumentCount;
};

// A problem the generator found in a translation; the key was given the
// Spanish text in that language so the build goes on.
struct CatalogueIssue {
  const char* language;
  const char* key;
  const char* problem;
};

// Keys in catalogue order (the order of the Spanish source file).
std::span<const MessageKey> messageKeys();
std::span<const CatalogueIssue> catalogueIssues();

// One argument handed to the formatter: a text inserted as it is, or a count
// (plural choice and number skeletons apply to counts only).
struct MessageArg {
  const char* name;
  std::string_view textValue;
  std::int64_t countValue = 0;
  bool isCount = false;

  static MessageArg text(const char* name, std::string_view value) { return {name, value, 0, false}; }
  static MessageArg count(const char* name, std::int64_t value) { return {name, {}, value, true}; }
};

// Formats message `index` of a language's table. The parsed pattern is kept
// for the next call (per thread: the catalogue is used from the main thread
// and from worker jobs). A pattern ICU refuses comes back unformatted rather
// than throwing: the catalogue tests format every pattern of every language,
// so this only guards against a broken translation reaching a user as an
// exception.
std::string formatCatalogueMessage(const MessageTable& table, std::size_t index,
                                   std::span<const MessageArg> args);

// Formats an ICU MessageFormat pattern for a locale name ("es", "ru", ...),
// parsing it anew; nothing when ICU refuses the pattern or the arguments.
std::optional<std::string> tryFormatMessage(std::string_view pattern, const char* localeName,
                                            std::span<const MessageArg> args);

// A real in its shortest exact decimal form with at least one decimal and a
// dot, whatever the language ("2.0", "1.5", "-0.25").
std::string shortestDecimal(double value);

}  // namespace tarvex::l10n_detail
