// SPDX-License-Identifier: MIT
#include "core/values/value_type.h"

namespace tarvex {

// Scalars return their own hash at once; binaries, arrays and objects start from their kind and
// fold in their contents, recursing into nested values.
std::size_t jsonHash(const Json& value) {
  std::size_t seed = static_cast<std::size_t>(value.type());
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return 0;
    case Json::value_t::boolean:
      return std::hash<bool>{}(value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      // The three number kinds compare by value, so they hash as one.
      const double number = value.get<double>();
      // Both zeros compare equal, so -0.0 is turned into 0.0 first. Integers beyond 2^53 may share
      // a hash with a neighbour after the conversion to double, which costs a collision only.
      return std::hash<double>{}(number == 0 ? 0.0 : number);
    }
    case Json::value_t::string:
      return std::hash<std::string>{}(value.get_ref<const std::string&>());
    case Json::value_t::binary:
      for (const auto byte : value.get_binary()) hashCombine(seed, byte);
      return seed;
    case Json::value_t::array:
      hashCombine(seed, value.size());
      for (const auto& item : value) hashCombine(seed, jsonHash(item));
      return seed;
    case Json::value_t::object:
      hashCombine(seed, value.size());
      for (const auto& [key, item] : value.items()) {
        // Key and value are both folded in, in the order items() yields the members.
        hashCombine(seed, std::hash<std::string>{}(key));
        hashCombine(seed, jsonHash(item));
      }
      return seed;
  }
  return seed;
}

// Text for reading, not for parsing back: strings and keys are written without quotes or escapes,
// so {"a":["x",1.0]} becomes {a: [x, 1.0]}, and the string "null" looks the same as a null.
std::string jsonText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return formatReal(value.get<double>());
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::binary:
      return value.dump();
    case Json::value_t::array: {
      std::string text = "[";
      bool first = true;
      for (const auto& item : value) {
        text += first ? "" : ", ";
        text += jsonText(item);
        first = false;
      }
      return text + "]";
    }
    case Json::value_t::object: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        text += first ? "" : ", ";
        text += key;
        text += ": ";
        text += jsonText(item);
        first = false;
      }
      return text + "}";
    }
  }
  return value.dump();
}

}  // namespace tarvex

namespace tarvex::detail {

// Does not return: it throws std::invalid_argument naming the place, the expected kind and the
// value found. The `replace` handler matters because a value with malformed UTF-8 would otherwise
// make dump throw its own error in place of this one.
void failJson(std::string_view where, std::string_view expected, const Json& got) {
  throw std::invalid_argument(std::string(where) + ": expected " + std::string(expected) + ", got " +
                              (got.is_null() ? std::string("null") : got.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

}  // namespace tarvex::detail
