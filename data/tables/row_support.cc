// SPDX-License-Identifier: MIT
#include "data/tables/row_support.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include "core/values/format_real.h"
#include "core/values/value_type.h"
#include "data/sqlite/statement.h"
#include "data/utils/base64.h"

namespace tarvex {

// ---- Reading a result row --------------------------------------------------

namespace {

// Turns stored cells and JSON members into typed row fields, and fields into JSON, wire text,
// hashes and readable text. A result row takes one of two paths: ColumnReader returns typed
// values, while WireCellWriter appends wire text directly to the caller's string. Both use the
// same cell conversions, so a change to one of those affects both paths. JsonReader goes the
// opposite way, from row JSON to fields, and checks the JSON kind of a value. HashBuilder and
// TextFormBuilder gather state field by field, so the order of the calls matters.
std::string columnName(std::string_view table, std::string_view column) {
  return std::string(table) + "." + std::string(column);
}

// Both reading paths raise their NULL error here, so its text is the same whichever path met the
// NULL.
[[noreturn]] void failNullIn(std::string_view table, std::string_view column) {
  throw std::invalid_argument("Null in the non-nullable column " + columnName(table, column));
}

// The conversions of a cell that is not NULL, shared by ColumnReader and
// WireCellWriter so that both read a stored value alike.
std::string textOfCell(const sqlite::SqlValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return formatReal(*d);
  // Only Bytes is left here: callers must have ruled out NULL, for which std::get would throw
  // std::bad_variant_access.
  const Bytes& b = std::get<Bytes>(v);
  return std::string(b.begin(), b.end());
}

std::int64_t integerOfCell(const sqlite::SqlValue& v, std::string_view table, std::string_view column) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. Text is refused below, even text such as
  // "12".
  if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::trunc(*d));
  throw std::invalid_argument("Not an integer in " + columnName(table, column));
}

double realOfCell(const sqlite::SqlValue& v, std::string_view table, std::string_view column) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  throw std::invalid_argument("Not a real in " + columnName(table, column));
}

Bytes blobOfCell(const sqlite::SqlValue& v, std::string_view table, std::string_view column) {
  if (auto* b = std::get_if<Bytes>(&v)) return *b;
  // Text is taken as its bytes, so "AB" gives 65 and 66. Numbers are refused.
  if (auto* s = std::get_if<std::string>(&v)) return Bytes(s->begin(), s->end());
  throw std::invalid_argument("Not a blob in " + columnName(table, column));
}

}  // namespace

const sqlite::SqlValue& ColumnReader::cell(std::string_view column) const {
  // The columns are read in declaration order, the order of SELECT * and of
  // prefixedColumns: each is found where the last one ended.
  const sqlite::SqlValue* value = row_.find(prefix_, column, next_);
  // A null pointer means that the result lacks the column. A NULL cell is a found value and goes
  // back to the caller, which turns it into nullopt.
  if (value == nullptr) {
    throw std::invalid_argument("The result has no column " + std::string(column) + " of " + std::string(table_));
  }
  return *value;
}

void ColumnReader::failNull(std::string_view column) const { failNullIn(table_, column); }

std::optional<std::string> ColumnReader::text(std::string_view column) const {
  const sqlite::SqlValue& v = cell(column);
  if (sqlite::isNull(v)) return std::nullopt;
  return textOfCell(v);
}

std::optional<std::int64_t> ColumnReader::integer(std::string_view column) const {
  const sqlite::SqlValue& v = cell(column);
  if (sqlite::isNull(v)) return std::nullopt;
  return integerOfCell(v, table_, column);
}

std::optional<double> ColumnReader::real(std::string_view column) const {
  const sqlite::SqlValue& v = cell(column);
  if (sqlite::isNull(v)) return std::nullopt;
  return realOfCell(v, table_, column);
}

std::optional<bool> ColumnReader::boolean(std::string_view column) const {
  // Goes through integer(), so a real is truncated before the test: 0.5 becomes 0 and reads as
  // false.
  auto value = integer(column);
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<DateTime> ColumnReader::dateTime(std::string_view column) const {
  auto seconds = integer(column);
  if (!seconds) return std::nullopt;
  return DateTime::fromSeconds(*seconds, false);
}

std::optional<Bytes> ColumnReader::blob(std::string_view column) const {
  const sqlite::SqlValue& v = cell(column);
  if (sqlite::isNull(v)) return std::nullopt;
  return blobOfCell(v, table_, column);
}

std::optional<SaleTaxBreakdown> ColumnReader::taxBreakdown(std::string_view column) const {
  // Goes through text(), so a breakdown stored as a blob is parsed from its bytes too.
  auto stored = text(column);
  if (!stored) return std::nullopt;
  return SaleTaxBreakdown::fromColumnText(*stored);
}

std::optional<ImageList> ColumnReader::images(std::string_view column) const {
  auto stored = blob(column);
  if (!stored) return std::nullopt;
  return ImagesListConverter::fromSql(std::move(*stored));
}

// ---- Wire form straight from a result ----------------------------------------

bool WireCellWriter::writesNull(sqlite::StorageClass stored, std::string_view column, bool nullable) const {
  if (stored != sqlite::StorageClass::null) return false;
  // Checked before the append, so a refused NULL adds nothing to out_.
  if (!nullable) failNullIn(table_, column);
  out_ += "null";
  return true;
}

// An empty result means that "null" is already in out_, so the caller must then write nothing more
// for this cell.
std::optional<std::string> WireCellWriter::textOrNull(int index, std::string_view column, bool nullable) const {
  if (writesNull(result_.storageClass(index), column, nullable)) return std::nullopt;
  return textOfCell(result_.columnValue(index));
}

std::int64_t WireCellWriter::integerAt(int index, sqlite::StorageClass stored, std::string_view column) const {
  // Only an integer cell is read directly. The others go through integerOfCell, which truncates a
  // real and throws for text, as ColumnReader does.
  if (stored == sqlite::StorageClass::integer) return result_.columnInt64(index);
  return integerOfCell(result_.columnValue(index), table_, column);
}

void WireCellWriter::text(int index, std::string_view column, bool nullable) const {
  const sqlite::StorageClass stored = result_.storageClass(index);
  // The text case comes first because it is written from a view of the result, without building a
  // string. A number or blob falls through and is written as a JSON string as well, so a stored 5
  // becomes "5" in quotes.
  if (stored == sqlite::StorageClass::text) return appendJsonText(out_, result_.columnTextView(index));
  if (writesNull(stored, column, nullable)) return;
  appendJsonText(out_, textOfCell(result_.columnValue(index)));
}

void WireCellWriter::integer(int index, std::string_view column, bool nullable) const {
  const sqlite::StorageClass stored = result_.storageClass(index);
  if (writesNull(stored, column, nullable)) return;
  appendJsonNumber(out_, integerAt(index, stored, column));
}

void WireCellWriter::real(int index, std::string_view column, bool nullable) const {
  const sqlite::StorageClass stored = result_.storageClass(index);
  if (writesNull(stored, column, nullable)) return;
  // An integer cell is widened by realOfCell; text and blobs throw there, before anything is
  // appended.
  const double value = stored == sqlite::StorageClass::real ? result_.columnDouble(index)
                                                            : realOfCell(result_.columnValue(index), table_, column);
  appendJsonNumber(out_, value);
}

void WireCellWriter::boolean(int index, std::string_view column, bool nullable) const {
  const sqlite::StorageClass stored = result_.storageClass(index);
  if (writesNull(stored, column, nullable)) return;
  // integerAt truncates a real first, so a stored 0.5 is written as false, as
  // ColumnReader::boolean would read it.
  out_ += integerAt(index, stored, column) != 0 ? "true" : "false";
}

void WireCellWriter::dateTime(int index, std::string_view column, bool nullable) const {
  const sqlite::StorageClass stored = result_.storageClass(index);
  if (writesNull(stored, column, nullable)) return;
  appendWireValue(out_, DateTime::fromSeconds(integerAt(index, stored, column), false));
}

void WireCellWriter::taxBreakdown(int index, std::string_view column, bool nullable) const {
  // No else branch is needed: for a NULL cell textOrNull has already written "null".
  if (const std::optional<std::string> stored = textOrNull(index, column, nullable)) {
    appendWireValue(out_, SaleTaxBreakdown::fromColumnText(*stored));
  }
}

void WireCellWriter::images(int index, std::string_view column, bool nullable, std::string_view key,
                            bool includeImages) const {
  std::optional<ImageList> images;
  // writesNull is not used here, because a NULL image list is not written as a bare "null":
  // appendWireImages still has to write the key and a count of 0.
  if (result_.storageClass(index) != sqlite::StorageClass::null) {
    images = ImagesListConverter::fromSql(blobOfCell(result_.columnValue(index), table_, column));
  } else if (!nullable) {
    failNullIn(table_, column);
  }
  appendWireImages(out_, key, images, includeImages);
}

// ---- Row JSON ---------------------------------------------------------------

Json jsonValue(const Bytes& v) {
  Json array = Json::array();
  // Each byte goes in as a number, so the bytes 1 and 255 give [1,255].
  for (std::uint8_t byte : v) array.push_back(static_cast<int>(byte));
  return array;
}

// Must give the same members in the same order as appendWireImages, which writes this form as
// text. No list and an empty list both count 0, but with includeImages the first gives null and
// the second an empty array.
void WireObject::addImages(const std::optional<ImageList>& images, bool includeImages) {
  add("imageCount", static_cast<std::int64_t>(images ? images->size() : 0));
  if (!includeImages) return;
  if (!images) {
    add("images", nullptr);
    return;
  }
  Json encoded = Json::array();
  for (const Bytes& image : images->toVector()) encoded.push_back(base64Encode(image));
  add("images", std::move(encoded));
}

void appendWireImages(std::string& out, std::string_view key, const std::optional<ImageList>& images,
                      bool includeImages) {
  // The key is copied as it stands and must bring its own quotes and colon. With the key
  // ,"imageCount": and two images the output is ,"imageCount":2,"images":["...","..."], or only
  // the count without includeImages.
  out += key;
  appendJsonNumber(out, static_cast<std::int64_t>(images ? images->size() : 0));
  if (!includeImages) return;
  out += ",\"images\":";
  if (!images) {
    out += "null";
    return;
  }
  out += '[';
  bool first = true;
  for (const Bytes& image : images->toVector()) {
    if (!first) out += ',';
    first = false;
    appendJsonText(out, base64Encode(image));
  }
  out += ']';
}

// The row JSON form holds raw byte arrays, unlike the Base64 texts of the wire form: images of the
// bytes 1, 2 and 3 give [[1,2],[3]].
Json jsonValue(const ImageList& v) {
  Json array = Json::array();
  for (const Bytes& image : v.toVector()) array.push_back(jsonValue(image));
  return array;
}

// Keeps a reference to the JSON and a view of the type name, so both must outlive the reader. The
// object check comes before any field is looked up.
JsonReader::JsonReader(const Json& json, std::string_view rowType) : json_(json), rowType_(rowType) {
  if (!json.is_object()) {
    throw std::invalid_argument("type error: the row JSON of " + std::string(rowType) + " is not an object");
  }
}

const Json* JsonReader::find(const char* key) const {
  return presentMember(json_, key);
}

void JsonReader::failNull(const char* key) const {
  throw std::invalid_argument("type error: " + std::string(rowType_) + "." + key + " is missing or null");
}

void JsonReader::failType(const char* key, const char* expected) const {
  throw std::invalid_argument("type error: " + std::string(rowType_) + "." + key + " is not " + expected);
}

std::optional<std::string> JsonReader::text(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) failType(key, "a string");
  return v->get<std::string>();
}

std::optional<std::int64_t> JsonReader::integer(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  // Tests the JSON kind, not the value. is_number_integer() holds for signed and unsigned integers
  // alike.
  if (!v->is_number_integer()) failType(key, "an integer");
  return v->get<std::int64_t>();
}

std::optional<double> JsonReader::real(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) failType(key, "a number");
  return v->get<double>();
}

std::optional<bool> JsonReader::boolean(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) failType(key, "a boolean");
  return v->get<bool>();
}

std::optional<DateTime> JsonReader::dateTime(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer()) {
    constexpr std::int64_t kLimit = 8'640'000'000'000'000;  // the representable range, in milliseconds
    // Unsigned values are compared before the conversion to int64_t, which would wrap a huge one:
    // 18446744073709551615 would become -1 and pass the check below.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(kLimit)) {
      throw std::out_of_range("range error: " + std::string(rowType_) + "." + key + " is out of range");
    }
    const std::int64_t ms = v->get<std::int64_t>();
    // Both ends are inclusive: a value equal to kLimit or -kLimit is still accepted.
    if (ms > kLimit || ms < -kLimit) {
      throw std::out_of_range("range error: " + std::string(rowType_) + "." + key + " is out of range");
    }
    return DateTime::fromMilliseconds(ms, false);
  }
  // A value that is neither integer nor text is handed to the parser as its JSON text, for example
  // 1.5 as "1.5", so DateTime::parse decides on it and failType is not used.
  const std::string text = v->is_string() ? v->get<std::string>() : v->dump();
  return DateTime::parse(text);
}

std::optional<Bytes> JsonReader::blob(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_array()) failType(key, "a byte array");
  Bytes bytes;
  for (const Json& element : *v) {
    // The kind is tested first, because get would raise the JSON library's own error for a string.
    // So -1, 256 and 1.0 all end in the same "a byte array" error.
    if (!element.is_number_integer() || element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255) {
      failType(key, "a byte array");
    }
    bytes.push_back(static_cast<std::uint8_t>(element.get<int>()));
  }
  return bytes;
}

std::optional<SaleTaxBreakdown> JsonReader::taxBreakdown(const char* key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_object()) failType(key, "an object");
  return SaleTaxBreakdown::fromJson(*v);
}

std::optional<ImageList> JsonReader::images(const char* key) const {
  // Any value that is present throws, even an empty array, so this method returns nothing but
  // nullopt and required() on its result would always throw.
  if (find(key) != nullptr) failType(key, "null (images travel outside the row JSON)");
  return std::nullopt;
}

// ---- Hash -------------------------------------------------------------------

void HashBuilder::mix(std::size_t value) noexcept {
  // The running hash is mixed in through its shifts, so the same fields added in another order
  // generally give another result. The unsigned arithmetic wraps around by definition.
  hash_ ^= value + 0x9e3779b97f4a7c15ULL + (hash_ << 6) + (hash_ >> 2);
}

void HashBuilder::add(const std::string& v) noexcept { mix(std::hash<std::string>()(v)); }
void HashBuilder::add(std::int64_t v) noexcept { mix(std::hash<std::int64_t>()(v)); }
// -0.0 == 0.0 is true, so both are hashed as 0.0: rows that compare equal must have equal hashes.
void HashBuilder::add(double v) noexcept { mix(std::hash<double>()(v == 0.0 ? 0.0 : v)); }
void HashBuilder::add(bool v) noexcept { mix(v ? 1231 : 1237); }
void HashBuilder::add(const DateTime& v) noexcept { mix(std::hash<std::int64_t>()(v.microsecondsSinceEpoch())); }
void HashBuilder::add(const Bytes& v) noexcept {
  // Hashes the raw bytes through a view with an explicit length, so a zero byte does not end the
  // input and nothing is copied.
  mix(std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(v.data()), v.size())));
}

// ---- Text forms -------------------------------------------------------------

std::string valueText(const std::string& v) { return v; }
std::string valueText(std::int64_t v) { return std::to_string(v); }
// The same formatting as textOfCell uses for a real cell.
std::string valueText(double v) { return formatReal(v); }
std::string valueText(bool v) { return v ? "true" : "false"; }
std::string valueText(const DateTime& v) { return v.toString(); }
std::string valueText(const SaleTaxBreakdown& v) { return v.toString(); }

std::string valueText(const Bytes& v) {
  // The bytes 1 and 255 give "[1, 255]" and an empty blob gives "[]".
  std::string text = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(v[i]);
  }
  return text + "]";
}

std::string valueText(const ImageList& v) {
  std::string text = "[";
  // Held in a local so that the list is fetched once, not on each pass of the loop.
  const auto images = v.toVector();
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (i > 0) text += ", ";
    text += valueText(images[i]);
  }
  return text + "]";
}

// Opens the parenthesis at once, so a type without fields still ends as "Type()" after finish().
TextFormBuilder::TextFormBuilder(std::string_view typeName) : text_(typeName) { text_ += '('; }

void TextFormBuilder::field(std::string_view name, const std::string& valueText) {
  // The separator goes before each field but the first, so no trailing comma has to be removed.
  // Names and values are appended without quotes or escaping: a text holding ", " looks like a
  // field boundary, so the form is not meant to be parsed back.
  if (!first_) text_ += ", ";
  first_ = false;
  text_ += name;
  text_ += ": ";
  text_ += valueText;
}

std::string TextFormBuilder::finish() {
  text_ += ')';
  // Moves the text out, so the builder is spent: call this once, after the last field.
  return std::move(text_);
}

}  // namespace tarvex
