// SPDX-License-Identifier: MIT
#pragma once
// The conventions of hand-written immutable value types (view models, wire
// messages, states): one field list gives the hash, the text form and the
// JSON both ways; equality is the defaulted operator==.
//
//   struct CurrencyViewModel {
//     std::string code;
//     double rate = 1.0;
//     std::optional<std::string> symbol;
//
//     bool operator==(const CurrencyViewModel&) const = default;
//     static constexpr std::string_view typeName = "CurrencyViewModel";
//     static constexpr auto fields = std::tuple{
//         field("code", &CurrencyViewModel::code), field("rate", &CurrencyViewModel::rate),
//         field("symbol", &CurrencyViewModel::symbol)};
//   };
//   TARVEX_VALUE_HASH(CurrencyViewModel)   // at namespace scope, outside any namespace
//
//   valueText(v)  -> "CurrencyViewModel(code: CUP, rate: 1.0, symbol: null)"
//   toJson(v)     -> {"code":"CUP","rate":1.0,"symbol":null}  (keys in field order)
//   fromJson<CurrencyViewModel>(json)  (strict kinds; std::invalid_argument on bad input)
//
// copyWith is "copy the struct and assign"; where an API takes optional
// changes it takes ColumnValue<T> fields and applies them with applyTo().
// Enumerations take part through two functions found by ADL next to the
// enum: `std::string_view enumName(E)` and `E enumFromName(std::string_view, E*)`.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/values/column_value.h"
#include "core/values/format_real.h"

namespace tarvex {

using Json = nlohmann::ordered_json;

/// The value, or JSON null without one.
template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

/// The value of `object`'s member `key`; null when it is missing or JSON null.
inline const Json* presentMember(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A hash of a JSON value that agrees with ==: deep, object members in order,
// numbers by value (1 and 1.0 hash alike, as they compare equal).
std::size_t jsonHash(const Json& value);
// The text form of a JSON value: "null", "true", 12, 16.0 (through
// formatReal), text as it is, lists "[a, b]", objects "{key: value, …}".
std::string jsonText(const Json& value);

template <class C, class M>
struct Field {
  const char* name;
  M C::*member;
};

template <class C, class M>
constexpr Field<C, M> field(const char* name, M C::*member) {
  return {name, member};
}

template <class T>
concept ValueType = requires {
  { T::typeName } -> std::convertible_to<std::string_view>;
  T::fields;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { enumName(e) } -> std::convertible_to<std::string_view>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// ---- Hash --------------------------------------------------------------------

inline void hashCombine(std::size_t& seed, std::size_t value) noexcept {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t valueHash(const T& value);

namespace detail {
template <class T>
std::size_t hashOne(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::hash<T>{}(value == 0 ? T(0) : value);  // 0.0 == -0.0
  } else if constexpr (std::is_same_v<T, Json>) {
    return jsonHash(value);
  } else if constexpr (IsOptional<T>::value) {
    return value ? valueHash(*value) + 1 : 0;
  } else if constexpr (IsVector<T>::value) {
    std::size_t seed = value.size();
    for (const auto& item : value) hashCombine(seed, valueHash(item));
    return seed;
  } else if constexpr (ValueType<T>) {
    std::size_t seed = std::hash<std::string_view>{}(T::typeName);
    std::apply([&](const auto&... f) { (hashCombine(seed, valueHash(value.*(f.member))), ...); }, T::fields);
    return seed;
  } else if constexpr (requires { value.hash(); }) {
    return value.hash();
  } else if constexpr (requires { hashColumnValue(value); }) {
    return hashColumnValue(value);
  } else {
    return std::hash<T>{}(value);
  }
}
}  // namespace detail

// A hash that agrees with ==, for scalars, strings, optionals, vectors, value
// types and anything with std::hash or a hash() member.
template <class T>
std::size_t valueHash(const T& value) {
  return detail::hashOne(value);
}

// ---- Text form -----------------------------------------------------------------

template <class T>
std::string valueText(const T& value);

namespace detail {
template <class T>
std::string textOne(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return std::string(value);
  } else if constexpr (std::is_same_v<T, Json>) {
    return jsonText(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<T>) {
    return formatReal(static_cast<double>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (NamedEnum<T>) {
    return std::string(enumName(value));
  } else if constexpr (IsOptional<T>::value) {
    return value ? valueText(*value) : "null";
  } else if constexpr (IsVector<T>::value) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + valueText(value[i]);
    return text + "]";
  } else if constexpr (ValueType<T>) {
    std::string text(T::typeName);
    text += '(';
    bool first = true;
    std::apply(
        [&](const auto&... f) {
          ((text += (first ? "" : ", "), text += f.name, text += ": ", text += valueText(value.*(f.member)),
            first = false),
           ...);
        },
        T::fields);
    return text + ')';
  } else if constexpr (requires { value.present(); value.value(); }) {
    return value.present() ? "Value(" + valueText(value.value()) + ")" : "Value.absent()";
  } else {
    return value.toString();
  }
}
}  // namespace detail

// "Type(field: value, …)" for value types; the plain text of scalars (reals
// through formatReal), "null" for an empty optional, "[a, b]" for lists.
template <class T>
std::string valueText(const T& value) {
  return detail::textOne(value);
}

// ---- JSON ----------------------------------------------------------------------

template <class T>
Json toJson(const T& value);
template <class T>
T fromJson(const Json& json);

namespace detail {
[[noreturn]] void failJson(std::string_view where, std::string_view expected, const Json& got);

template <class T>
Json jsonOne(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return value ? toJson(*value) : Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& item : value) array.push_back(toJson(item));
    return array;
  } else if constexpr (NamedEnum<T>) {
    return std::string(enumName(value));
  } else if constexpr (ValueType<T>) {
    Json object = Json::object();
    std::apply([&](const auto&... f) { ((object[f.name] = toJson(value.*(f.member))), ...); }, T::fields);
    return object;
  } else if constexpr (requires { value.toJson(); }) {
    return value.toJson();
  } else {
    return Json(value);
  }
}

template <class T>
T readOne(const Json& json, std::string_view where) {
  if constexpr (IsOptional<T>::value) {
    if (json.is_null()) return std::nullopt;
    return readOne<typename T::value_type>(json, where);
  } else if constexpr (std::is_same_v<T, Json>) {
    return json;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) failJson(where, "a boolean", json);
    return json.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) failJson(where, "a number", json);
    return json.get<T>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!json.is_number_integer()) failJson(where, "an integer", json);
    return json.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) failJson(where, "a string", json);
    return json.get<std::string>();
  } else if constexpr (NamedEnum<T>) {
    if (!json.is_string()) failJson(where, "a string", json);
    return enumFromName(json.get<std::string>(), static_cast<T*>(nullptr));
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) failJson(where, "an array", json);
    T list;
    list.reserve(json.size());
    for (const auto& item : json) list.push_back(readOne<typename T::value_type>(item, where));
    return list;
  } else if constexpr (ValueType<T>) {
    if (!json.is_object()) failJson(where, "an object", json);
    T value{};
    std::apply(
        [&](const auto&... f) {
          ((value.*(f.member) = [&]<class M>(M T::*) {
             auto found = json.find(f.name);
             const std::string path = std::string(T::typeName) + "." + f.name;
             if (found == json.end()) {
               if constexpr (IsOptional<M>::value) return M{};
               else failJson(path, "a value", Json(nullptr));
             } else {
               return readOne<M>(*found, path);
             }
           }(f.member)),
           ...);
        },
        T::fields);
    return value;
  } else {
    return T::fromJson(json);
  }
}
}  // namespace detail

// JSON of a value: value types as objects with their fields in order, lists
// as arrays, an empty optional as null, enumerations by member name.
template <class T>
Json toJson(const T& value) {
  return detail::jsonOne(value);
}

// Reads a value with strict kinds: an integer field must be a JSON integer
// (5.0 fails), a real accepts any number, a missing key reads as null and
// fails for a non-optional field. Throws std::invalid_argument.
template <class T>
T fromJson(const Json& json) {
  if constexpr (ValueType<T>) {
    return detail::readOne<T>(json, T::typeName);
  } else {
    return detail::readOne<T>(json, "value");
  }
}

}  // namespace tarvex

// std::hash for a value type, from its field list. Use at global scope.
#define TARVEX_VALUE_HASH(Type)                                                              \
  template <>                                                                                \
  struct std::hash<Type> {                                                                   \
    std::size_t operator()(const Type& value) const { return ::tarvex::valueHash(value); } \
  };
