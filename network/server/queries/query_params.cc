// SPDX-License-Identifier: MIT
#include "network/server/queries/query_params.h"

#include <cmath>
#include <stdexcept>

#include "network/sync/command_data.h"
#include "network/server/queries/entity_serializers.h"

namespace tarvex::query_params {
namespace {

// Reads typed values out of a query's parameter object. find() turns a parameter value that is no
// object, a missing key and an explicit null into one null pointer; date, number, flag and
// textList then give their empty value or fallback, or check the JSON kind and throw through
// wrongKind(). These four convert nothing between kinds, so "5" is not accepted as a number. The
// two text readers rely on command_data instead.
const Json* find(const Json& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  auto found = params.find(std::string(key));
  if (found == params.end() || found->is_null()) return nullptr;
  return &*found;
}

// Does not return, so the readers can go on to use the value as the checked kind.
[[noreturn]] void wrongKind(std::string_view key, std::string_view expected, const Json& value) {
  throw std::invalid_argument("\"" + std::string(key) + "\" must be " + std::string(expected) + ", not " +
                              std::string(value.type_name()));
}

}  // namespace

std::string text(const Json& params, std::string_view key) { return command_data::textOr(params, key, ""); }

std::optional<std::string> optionalText(const Json& params, std::string_view key) {
  return command_data::optionalText(params, key);
}

std::optional<DateTime> date(const Json& params, std::string_view key) {
  const Json* value = find(params, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) wrongKind(key, "a date text", *value);
  std::optional<DateTime> parsed = parseSyncDate(*value);
  if (!parsed) throw std::invalid_argument("\"" + std::string(key) + "\" is not a date: " + value->get<std::string>());
  return parsed;
}

std::int64_t number(const Json& params, std::string_view key, std::int64_t fallback) {
  const Json* value = find(params, key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) wrongKind(key, "a number", *value);
  // Integers skip the double path, which would round large values beyond 2^53.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  const double real = value->get<double>();
  // Casting a double outside the 64-bit range is undefined, so the bound stays just below 2^63,
  // about 9.22e18. Within it 2.9 gives 2 and -2.9 gives -2.
  if (!std::isfinite(real) || std::fabs(real) >= 9.2e18) wrongKind(key, "a number in range", *value);
  return static_cast<std::int64_t>(std::trunc(real));
}

std::optional<bool> flag(const Json& params, std::string_view key) {
  const Json* value = find(params, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) wrongKind(key, "a boolean", *value);
  return value->get<bool>();
}

std::vector<std::string> textList(const Json& params, std::string_view key) {
  const Json* value = find(params, key);
  if (value == nullptr) return {};
  if (!value->is_array()) wrongKind(key, "a list of texts", *value);
  std::vector<std::string> texts;
  for (const Json& element : *value) {
    // One element of another kind, null included, fails the whole list instead of being skipped.
    if (!element.is_string()) wrongKind(key, "a list of texts", *value);
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace tarvex::query_params
