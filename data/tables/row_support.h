// SPDX-License-Identifier: MIT
#pragma once

// What the generated row types are made of: reading a result row, the row
// JSON, equality hashes, text forms and the conversion to SQL values. Plain
// overloads (one per field kind) rather than templates per column, so the
// generated code of 39 tables compiles fast.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/column_value.h"
#include "core/values/compact_json.h"
#include "data/converters/images_list_converter.h"
#include "data/enums/enum_support.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/sql_value.h"
#include "data/tables/column_values.h"
#include "data/types/bytes.h"
#include "data/types/date_time.h"
#include "data/types/sale_tax_breakdown.h"

namespace tarvex {

namespace sqlite {
class Statement;
}

template <class E>
concept Enumeration = requires { EnumTraits<E>::names; };

// ---- Reading a result row --------------------------------------------------

/// @brief Reads the cells of one table's columns from a result row.
///
/// Each read gives nullopt for NULL; required() turns a NULL of a non-nullable
/// column into an error. A column missing from the result is an error.
class ColumnReader {
 public:
  ColumnReader(const sqlite::QueryRow& row, std::string_view prefix, std::string_view table)
      : row_(row), prefix_(prefix), table_(table) {}

  std::optional<std::string> text(std::string_view column) const;      ///< any cell as text
  std::optional<std::int64_t> integer(std::string_view column) const;  ///< a real truncates
  std::optional<double> real(std::string_view column) const;           ///< an integer widens
  std::optional<bool> boolean(std::string_view column) const;          ///< 0 false, else true
  std::optional<DateTime> dateTime(std::string_view column) const;     ///< Unix seconds, local
  std::optional<Bytes> blob(std::string_view column) const;
  std::optional<SaleTaxBreakdown> taxBreakdown(std::string_view column) const;
  std::optional<ImageList> images(std::string_view column) const;

  template <Enumeration E>
  std::optional<E> enumeration(std::string_view column) const {
    auto name = text(column);
    if (!name) return std::nullopt;
    return enumFromName<E>(*name);
  }

  template <class T>
  T required(std::optional<T> value, std::string_view column) const {
    if (!value) failNull(column);
    return std::move(*value);
  }

 private:
  const sqlite::SqlValue& cell(std::string_view column) const;
  [[noreturn]] void failNull(std::string_view column) const;

  const sqlite::QueryRow& row_;
  std::string_view prefix_;
  std::string_view table_;
  mutable std::size_t next_ = 0;  // where the next column is looked for first
};

// ---- Row JSON ---------------------------------------------------------------

using Json = nlohmann::ordered_json;

inline Json jsonValue(const std::string& v) { return v; }
inline Json jsonValue(std::int64_t v) { return v; }
inline Json jsonValue(double v) { return v; }
inline Json jsonValue(bool v) { return v; }
/// Milliseconds since the epoch, floored.
inline Json jsonValue(const DateTime& v) { return v.millisecondsSinceEpoch(); }
Json jsonValue(const Bytes& v);
inline Json jsonValue(const SaleTaxBreakdown& v) { return v.toJson(); }
/// An array of images, each an array of its bytes.
Json jsonValue(const ImageList& v);
template <Enumeration E>
Json jsonValue(E v) {
  return std::string(enumName(v));
}
template <class T>
Json jsonValue(const std::optional<T>& v) {
  return v ? jsonValue(*v) : Json(nullptr);
}

// ---- Wire form ------------------------------------------------------------------

// What a row looks like where it travels between terminals and the server
// (`Row::toWire`): as the row JSON, but date-times as local ISO 8601 text.
inline Json wireValue(const std::string& v) { return v; }
inline Json wireValue(std::int64_t v) { return v; }
inline Json wireValue(double v) { return v; }
inline Json wireValue(bool v) { return v; }
inline Json wireValue(const DateTime& v) { return v.toIso8601(); }
inline Json wireValue(const SaleTaxBreakdown& v) { return v.toJson(); }
template <Enumeration E>
Json wireValue(E v) {
  return std::string(enumName(v));
}
template <class T>
Json wireValue(const std::optional<T>& v) {
  return v ? wireValue(*v) : Json(nullptr);
}

// The wire form as compact JSON text (`Row::appendWire`), byte for byte as
// compactJson(toWire()) writes it, without building the tree.
inline void appendWireValue(std::string& out, const std::string& v) { appendJsonText(out, v); }
inline void appendWireValue(std::string& out, std::int64_t v) { appendJsonNumber(out, v); }
inline void appendWireValue(std::string& out, double v) { appendJsonNumber(out, v); }
inline void appendWireValue(std::string& out, bool v) { out += v ? "true" : "false"; }
inline void appendWireValue(std::string& out, const DateTime& v) { appendJsonText(out, v.toIso8601()); }
inline void appendWireValue(std::string& out, const SaleTaxBreakdown& v) { appendCompactJson(out, v.toJson()); }
template <Enumeration E>
void appendWireValue(std::string& out, E v) {
  appendJsonText(out, enumName(v));
}
template <class T>
void appendWireValue(std::string& out, const std::optional<T>& v) {
  if (v) appendWireValue(out, *v);
  else out += "null";
}
/// WireObject::addImages as text: `key` opens the first member (its comma
/// included where one is due).
void appendWireImages(std::string& out, std::string_view key, const std::optional<ImageList>& images,
                      bool includeImages);

/// @brief Writes the wire form of a result's current row cell by cell, as
/// appendWire writes the row that fromRow reads from that result (`Row::appendWireOfResult`).
///
/// Each cell is converted as ColumnReader converts it and written as
/// appendWireValue writes the field, with the same errors; the cells of the
/// common storage class are written as they lie in the result, without a copy.
class WireCellWriter {
 public:
  WireCellWriter(const sqlite::Statement& result, std::string_view table, std::string& out)
      : result_(result), table_(table), out_(out) {}

  void text(int index, std::string_view column, bool nullable) const;
  void integer(int index, std::string_view column, bool nullable) const;
  void real(int index, std::string_view column, bool nullable) const;
  void boolean(int index, std::string_view column, bool nullable) const;
  void dateTime(int index, std::string_view column, bool nullable) const;
  void taxBreakdown(int index, std::string_view column, bool nullable) const;
  template <Enumeration E>
  void enumeration(int index, std::string_view column, bool nullable) const {
    if (const std::optional<std::string> name = textOrNull(index, column, nullable)) {
      appendJsonText(out_, enumName(enumFromName<E>(*name)));
    }
  }
  /// appendWireImages of the column's image list, `key` opening its first member.
  void images(int index, std::string_view column, bool nullable, std::string_view key, bool includeImages) const;

 private:
  /// True for a NULL cell (of that storage class), "null" then written; a
  /// NULL in a non-nullable column throws as ColumnReader::required does.
  bool writesNull(sqlite::StorageClass stored, std::string_view column, bool nullable) const;
  /// The cell as ColumnReader::text reads it; none ("null" written) for NULL.
  std::optional<std::string> textOrNull(int index, std::string_view column, bool nullable) const;
  /// A cell that is not NULL, of that storage class, as ColumnReader::integer reads it.
  std::int64_t integerAt(int index, sqlite::StorageClass stored, std::string_view column) const;

  const sqlite::Statement& result_;
  std::string_view table_;
  std::string& out_;
};

/// @brief An object built member after member, in order.
///
/// Json's own insertion looks for the key first: here each member is appended
/// as it is, in room for `count` taken once. Keys are unique.
class WireObject {
 public:
  explicit WireObject(std::size_t count) { members().reserve(count); }
  void add(const char* key, Json value) { members().emplace_back(key, std::move(value)); }
  /// "imageCount" always; "images" (standard Base64 texts, or null without an
  /// image list) after it only with `includeImages`.
  void addImages(const std::optional<ImageList>& images, bool includeImages);
  Json done() { return std::move(json_); }

 private:
  Json::object_t& members() { return json_.get_ref<Json::object_t&>(); }
  Json json_ = Json::object();
};

/// @brief Reads the fields of a row JSON object, with the row JSON's type rules.
///
/// Each read gives nullopt for a missing key or null and throws
/// std::invalid_argument for a value of the wrong JSON kind; required() turns
/// a missing non-nullable value into an error.
class JsonReader {
 public:
  JsonReader(const Json& json, std::string_view rowType);

  std::optional<std::string> text(const char* key) const;
  std::optional<std::int64_t> integer(const char* key) const;  ///< 5.0 fails
  std::optional<double> real(const char* key) const;           ///< 5 reads 5.0
  std::optional<bool> boolean(const char* key) const;
  /// An integer of milliseconds (local time) or an ISO 8601 text.
  std::optional<DateTime> dateTime(const char* key) const;
  std::optional<Bytes> blob(const char* key) const;
  std::optional<SaleTaxBreakdown> taxBreakdown(const char* key) const;
  /// Only missing or null is accepted: pictures travel outside the row JSON.
  std::optional<ImageList> images(const char* key) const;

  template <Enumeration E>
  std::optional<E> enumeration(const char* key) const {
    auto name = text(key);
    if (!name) return std::nullopt;
    return enumFromName<E>(*name);
  }

  template <class T>
  T required(std::optional<T> value, const char* key) const {
    if (!value) failNull(key);
    return std::move(*value);
  }

 private:
  const Json* find(const char* key) const;
  [[noreturn]] void failNull(const char* key) const;
  [[noreturn]] void failType(const char* key, const char* expected) const;

  const Json& json_;
  std::string_view rowType_;
};

// ---- Hash -------------------------------------------------------------------

/// Combines field hashes in order, consistent with row equality.
class HashBuilder {
 public:
  void add(const std::string& v) noexcept;
  void add(std::int64_t v) noexcept;
  void add(double v) noexcept;  ///< 0.0 and -0.0 alike
  void add(bool v) noexcept;
  void add(const DateTime& v) noexcept;  ///< by instant
  void add(const Bytes& v) noexcept;
  void add(const SaleTaxBreakdown& v) noexcept { mix(v.hash()); }
  void add(const ImageList& v) noexcept { mix(v.hash()); }  ///< by list identity
  template <Enumeration E>
  void add(E v) noexcept {
    mix(static_cast<std::size_t>(v) + 1);
  }
  template <class T>
  void add(const std::optional<T>& v) noexcept {
    if (v) {
      add(*v);
    } else {
      mix(0x5bd1e995u);
    }
  }
  std::size_t value() const noexcept { return hash_; }

 private:
  void mix(std::size_t value) noexcept;
  std::size_t hash_ = 17;
};

// ---- Text forms -------------------------------------------------------------

std::string valueText(const std::string& v);
std::string valueText(std::int64_t v);
std::string valueText(double v);
std::string valueText(bool v);
std::string valueText(const DateTime& v);
std::string valueText(const Bytes& v);
std::string valueText(const SaleTaxBreakdown& v);
std::string valueText(const ImageList& v);  ///< every byte of every image
template <Enumeration E>
std::string valueText(const E& v) {
  return enumToString(v);
}
template <class T>
std::string valueText(const std::optional<T>& v) {
  return v ? valueText(*v) : std::string("null");
}

/// An entry of a value set's text form: "Value(<text>)" or "Value.absent()".
template <class T>
std::string columnValueText(const ColumnValue<T>& v) {
  return v.present() ? "Value(" + valueText(v.value()) + ")" : std::string("Value.absent()");
}

/// Builds "Type(name: value, name: value)".
class TextFormBuilder {
 public:
  explicit TextFormBuilder(std::string_view typeName);
  void field(std::string_view name, const std::string& valueText);
  std::string finish();

 private:
  std::string text_;
  bool first_ = true;
};

// ---- SQL values -------------------------------------------------------------

inline sqlite::SqlValue sqlValue(const std::string& v) { return v; }
inline sqlite::SqlValue sqlValue(std::int64_t v) { return v; }
inline sqlite::SqlValue sqlValue(double v) { return v; }
inline sqlite::SqlValue sqlValue(bool v) { return std::int64_t{v ? 1 : 0}; }
/// Whole seconds at or before the instant.
inline sqlite::SqlValue sqlValue(const DateTime& v) { return v.secondsSinceEpoch(); }
inline sqlite::SqlValue sqlValue(const Bytes& v) { return v; }
inline sqlite::SqlValue sqlValue(const SaleTaxBreakdown& v) { return v.toColumnText(); }
inline sqlite::SqlValue sqlValue(const ImageList& v) { return ImagesListConverter::toSql(v); }
template <Enumeration E>
sqlite::SqlValue sqlValue(E v) {
  return std::string(enumName(v));
}
template <class T>
sqlite::SqlValue sqlValue(const std::optional<T>& v) {
  return v ? sqlValue(*v) : sqlite::SqlValue(nullptr);
}

/// Appends a given value-set field to the column values (absent ones are skipped).
template <class T>
void addGiven(ColumnValues& values, std::size_t column, const ColumnValue<T>& field) {
  if (field.present()) values.push_back(ColumnAssignment{column, sqlValue(field.value()), {}});
}

}  // namespace tarvex
