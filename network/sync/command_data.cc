// SPDX-License-Identifier: MIT
#include "network/sync/command_data.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "network/sync/sync_date.h"

namespace tarvex::command_data {
namespace {

// Turns single keys of a command's JSON into typed C++ values, throwing std::invalid_argument that
// names the key when a value does not fit. Most readers start at find, which folds a non-object, a
// missing key and a null into one null pointer; required readers then throw, the others return
// none or their fallback. The "WhenPresent" readers go through hasKey instead, because they must
// tell a null from a missing key. Pointers and references handed out point into the caller's JSON,
// so they last only as long as it does.
const Json* find(const Json& data, std::string_view key) {
  if (!data.is_object()) return nullptr;
  const auto value = data.find(std::string(key));
  if (value == data.end() || value->is_null()) return nullptr;
  return &*value;
}

// Being noreturn, it lets callers use the value right after their kind check. A text under
// "amount" gives: "amount" must be a number, not string.
[[noreturn]] void wrongKind(std::string_view key, std::string_view expected, const Json& value) {
  throw std::invalid_argument("\"" + std::string(key) + "\" must be " + std::string(expected) + ", not " +
                              std::string(value.type_name()));
}

}  // namespace

// Only the kind is checked, so an empty text passes as present.
std::string requiredText(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) throw std::invalid_argument("\"" + std::string(key) + "\" is required");
  if (!value->is_string()) wrongKind(key, "a text", *value);
  return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) wrongKind(key, "a text", *value);
  return value->get<std::string>();
}

std::string textOr(const Json& data, std::string_view key, std::string_view fallback) {
  return optionalText(data, key).value_or(std::string(fallback));
}

// Integers are converted too, so whole numbers beyond 2^53 may be rounded.
double numberOr(const Json& data, std::string_view key, double fallback) {
  const Json* value = find(data, key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) wrongKind(key, "a number", *value);
  return value->get<double>();
}


// The object test comes first so that callers can go on to use at(), which throws its own
// exception type on anything but an object.
bool hasKey(const Json& data, std::string_view key) {
  return data.is_object() && data.contains(std::string(key));
}

std::optional<double> numberWhenPresent(const Json& data, std::string_view key) {
  if (!hasKey(data, key)) return std::nullopt;
  const Json& value = data.at(std::string(key));
  // A null reaches this test, because hasKey counts it as present, and is refused with "not null".
  if (!value.is_number()) wrongKind(key, "a number", value);
  return value.get<double>();
}

std::optional<std::int64_t> wholeNumberWhenPresent(const Json& data, std::string_view key) {
  if (!hasKey(data, key)) return std::nullopt;
  const Json& value = data.at(std::string(key));
  // This test has to precede wholeNumberOr, which would read a null as its fallback 0. After it
  // the 0 can no longer be returned.
  if (!value.is_number()) wrongKind(key, "a number", value);
  return wholeNumberOr(data, key, 0);
}

bool holdsValue(const Json& data, std::string_view key) { return find(data, key) != nullptr; }

DateTime strictDate(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) throw std::invalid_argument("\"" + std::string(key) + "\" is required");
  std::optional<DateTime> date = parseSyncDate(*value);
  // Also reached by a value of a plausible kind that does not parse: a text that is no date is
  // reported as "must be a date, not string".
  if (!date) wrongKind(key, "a date", *value);
  return *date;
}

namespace command_detail {

// Kept out of the header's enumNameOr and optionalMember templates, which call it for a text that
// matches no member.
void noSuchMember(std::string_view key, const std::string& name) {
  throw std::invalid_argument("\"" + std::string(key) + "\": no member is named \"" + name + "\"");
}

}  // namespace command_detail
std::optional<std::int64_t> optionalWholeNumber(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return std::nullopt;
  // Integers leave before the double path, which would lose digits: 9007199254740993 becomes
  // 9007199254740992 as a double.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (!value->is_number()) wrongKind(key, "a number", *value);
  // Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3. The range test is written as a negation so
  // that NaN, for which both comparisons are false, is refused as well.
  const double truncated = std::trunc(value->get<double>());
  // 2^63 itself is out of range; every double below it converts exactly.
  if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
    throw std::invalid_argument("\"" + std::string(key) + "\" is out of range");
  }
  // The range test above is what makes this cast defined; converting a double that does not fit is
  // undefined behaviour.
  return static_cast<std::int64_t>(truncated);
}

std::int64_t wholeNumberOr(const Json& data, std::string_view key, std::int64_t fallback) {
  return optionalWholeNumber(data, key).value_or(fallback);
}

std::optional<double> optionalNumber(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) wrongKind(key, "a number", *value);
  return value->get<double>();
}

std::optional<std::int64_t> optionalInteger(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return std::nullopt;
  // Stricter than optionalWholeNumber: 3.0 is stored as a floating-point number and is refused
  // here, while the other reads it as 3.
  if (!value->is_number_integer()) wrongKind(key, "an integer", *value);
  // The JSON library parses non-negative integers as unsigned, so 9223372036854775808 would
  // otherwise wrap to a negative number.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    throw std::invalid_argument("\"" + std::string(key) + "\" is out of range");
  }
  return value->get<std::int64_t>();
}

std::int64_t integerOr(const Json& data, std::string_view key, std::int64_t fallback) {
  return optionalInteger(data, key).value_or(fallback);
}

bool flagOr(const Json& data, std::string_view key, bool fallback) {
  const Json* value = find(data, key);
  if (value == nullptr) return fallback;
  // Nothing is coerced: 0, 1 and "true" all throw.
  if (!value->is_boolean()) wrongKind(key, "true or false", *value);
  return value->get<bool>();
}

std::optional<DateTime> optionalStrictDate(const Json& data, std::string_view key) {
  // Missing and null are settled here, so the only failure left for strictDate is a value that
  // gives no date.
  if (find(data, key) == nullptr) return std::nullopt;
  return strictDate(data, key);
}

std::optional<DateTime> optionalLenientDate(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return std::nullopt;
  // An unreadable date looks the same as a missing one to the caller, so a value_or after this
  // call replaces both.
  return parseSyncDate(*value);
}

const Json& requiredValue(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) throw std::invalid_argument("\"" + std::string(key) + "\" is required");
  return *value;
}

double requiredNumber(const Json& data, std::string_view key) {
  const Json& value = requiredValue(data, key);
  if (!value.is_number()) wrongKind(key, "a number", value);
  return value.get<double>();
}

std::int64_t requiredWholeNumber(const Json& data, std::string_view key) {
  // Called only for its throw on a missing or null key; the kind and range checks happen in
  // wholeNumberOr, whose fallback 0 is then never used.
  requiredValue(data, key);
  return wholeNumberOr(data, key, 0);
}

bool requiredFlag(const Json& data, std::string_view key) {
  const Json& value = requiredValue(data, key);
  if (!value.is_boolean()) wrongKind(key, "true or false", value);
  return value.get<bool>();
}

const Json& requiredList(const Json& data, std::string_view key) {
  const Json& value = requiredValue(data, key);
  if (!value.is_array()) wrongKind(key, "a list", value);
  return value;
}

std::vector<std::string> requiredTextList(const Json& data, std::string_view key) {
  std::vector<std::string> texts;
  for (const Json& entry : requiredList(data, key)) {
    // One bad entry fails the whole list, and the message gives the entry's kind under the list's
    // key: ["a", 5] is reported as "not number".
    if (!entry.is_string()) wrongKind(key, "a list of texts", entry);
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

DateTime requiredDate(const Json& data, std::string_view key) {
  const Json& value = requiredValue(data, key);
  std::optional<DateTime> date = parseSyncDate(value);
  if (!date) wrongKind(key, "a date", value);
  return *date;
}

// An empty list comes back as a valid pointer, so callers can tell it from a missing one;
// textListOr gives an empty vector for both.
const Json* optionalList(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value != nullptr && !value->is_array()) wrongKind(key, "a list", *value);
  return value;
}

std::vector<std::string> textListOr(const Json& data, std::string_view key) {
  std::vector<std::string> texts;
  const Json* list = optionalList(data, key);
  if (list == nullptr) return texts;
  for (const Json& element : *list) {
    if (!element.is_string()) wrongKind(key, "a list of texts", element);
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

const Json* optionalObject(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value != nullptr && !value->is_object()) wrongKind(key, "an object", *value);
  return value;
}

}  // namespace tarvex::command_data
