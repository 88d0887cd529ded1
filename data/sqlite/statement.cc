// SPDX-License-Identifier: MIT
#include "data/sqlite/statement.h"

#include <sqlite3.h>

#include "data/sqlite/connection.h"
#include "data/sqlite/exception.h"

namespace tarvex::sqlite {

// Carries a prepared statement through its life: prepare, bind, step, read the columns, reset.
// Failed binds go through check() and failed steps are handled in step(); both throw an Exception
// built from the connection's last error and the expanded SQL. Cells may be read only after step()
// has returned true. Parameters count from 1, columns from 0.
void Statement::Finalizer::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

Statement::Statement(Connection& connection, std::string_view sql) : connection_(&connection) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  statement_.reset(raw);
  if (rc != SQLITE_OK) throw Exception(connection.handle(), rc, std::string(sql));
  // SQL that is blank or only a comment prepares with SQLITE_OK but yields no statement, so it
  // needs its own test.
  if (raw == nullptr) throw Exception("empty statement", SQLITE_MISUSE, SQLITE_MISUSE, std::string(sql));
}

Statement::~Statement() = default;

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) throw Exception(connection_->handle(), rc, expandedSql());
}

void Statement::bindInt64(int index, std::int64_t value) { check(sqlite3_bind_int64(statement_.get(), index, value)); }

void Statement::bindDouble(int index, double value) { check(sqlite3_bind_double(statement_.get(), index, value)); }

// SQLITE_TRANSIENT makes SQLite take its copy before the call returns.
void Statement::bindText(int index, std::string_view value) {
  check(sqlite3_bind_text64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

// SQLITE_STATIC makes SQLite keep just the pointer, which it reads during later steps.
void Statement::bindTextInPlace(int index, std::string_view value) {
  check(sqlite3_bind_text64(statement_.get(), index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8));
}

// The data() of an empty array may be null, and SQLite binds a null pointer as NULL; hence the
// separate zero-length call.
void Statement::bindBlob(int index, const Bytes& value) {
  // An empty byte array is an empty BLOB, not NULL.
  check(value.empty() ? sqlite3_bind_zeroblob(statement_.get(), index, 0)
                      : sqlite3_bind_blob64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT));
}

void Statement::bindNull(int index) { check(sqlite3_bind_null(statement_.get(), index)); }

void Statement::bindValue(int index, const SqlValue& value) {
  // The visitor hands over the concrete alternative, so the bind() template picks the typed call
  // at compile time.
  std::visit([&](const auto& v) { bind(index, v); }, value);
}

void Statement::bindAll(std::span<const SqlValue> values) {
  for (std::size_t i = 0; i < values.size(); ++i) bindValue(static_cast<int>(i + 1), values[i]);
}

bool Statement::step() {
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Reset before throwing, whatever building the error throws: a statement
  // left after a failed step would give the failure again on its next use.
  std::optional<Exception> error;
  try {
    // Captured before the reset, since the message and extended code come from the connection's
    // last error, which a later SQLite call may replace.
    error.emplace(connection_->handle(), rc, expandedSql());
  } catch (...) {
    sqlite3_reset(statement_.get());
    throw;
  }
  sqlite3_reset(statement_.get());
  throw std::move(*error);
}

// Discards any result rows. The count comes from the connection, so after a SELECT it is still
// that of an earlier INSERT, UPDATE or DELETE.
int Statement::run() {
  while (step()) {
  }
  return connection_->changes();
}

void Statement::reset() {
  const int rc = sqlite3_reset(statement_.get());
  if (rc != SQLITE_OK) throw Exception(connection_->handle(), rc, expandedSql());
}

int Statement::tryReset() noexcept { return sqlite3_reset(statement_.get()); }

void Statement::clearBindings() noexcept { sqlite3_clear_bindings(statement_.get()); }

bool Statement::isBusy() const noexcept { return sqlite3_stmt_busy(statement_.get()) != 0; }

int Statement::columnCount() const noexcept { return sqlite3_column_count(statement_.get()); }

std::shared_ptr<const ResultColumns> Statement::columns() const {
  // A schema change re-prepares the statement, the one way its columns change.
  const int prepared = sqlite3_stmt_status(statement_.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
  // Names read at count 0 are reused until a re-prepare makes it 1; then a new object is built.
  // Rows already read keep the old one through their shared pointer.
  if (columns_ && namesPrepared_ == prepared) return columns_;
  const int count = columnCount();
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(columnName(i));
  columns_ = std::make_shared<const ResultColumns>(std::move(names));
  namesPrepared_ = prepared;
  return columns_;
}

// SQLite gives null for an index out of range or when memory runs out; both become an empty name.
std::string Statement::columnName(int index) const {
  const char* name = sqlite3_column_name(statement_.get(), index);
  return name != nullptr ? name : "";
}

bool Statement::isNull(int index) const noexcept { return sqlite3_column_type(statement_.get(), index) == SQLITE_NULL; }

StorageClass Statement::storageClass(int index) const noexcept {
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_INTEGER: return StorageClass::integer;
    case SQLITE_FLOAT: return StorageClass::real;
    case SQLITE_TEXT: return StorageClass::text;
    case SQLITE_BLOB: return StorageClass::blob;
    default: return StorageClass::null;
  }
}

std::int64_t Statement::columnInt64(int index) const noexcept { return sqlite3_column_int64(statement_.get(), index); }

double Statement::columnDouble(int index) const noexcept { return sqlite3_column_double(statement_.get(), index); }

std::string Statement::columnText(int index) const { return std::string(columnTextView(index)); }

std::string_view Statement::columnTextView(int index) const {
  // The text is read before its size: this call may convert the cell, and the size must be that of
  // the converted form. The integer 42 gives "42" and 2.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
  const int size = sqlite3_column_bytes(statement_.get(), index);
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

Bytes Statement::columnBlob(int index) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), index));
  const int size = sqlite3_column_bytes(statement_.get(), index);
  // SQLite returns null for a zero-length blob as well as for NULL, so both come out empty here;
  // storageClass() tells them apart.
  return data != nullptr ? Bytes(data, data + size) : Bytes();
}

SqlValue Statement::columnValue(int index) const {
  // The class is read before the value, because SQLite leaves a cell's type undefined after a
  // conversion. Reading each cell as its own class then needs none.
  switch (storageClass(index)) {
    case StorageClass::integer: return columnInt64(index);
    case StorageClass::real: return columnDouble(index);
    case StorageClass::text: return columnText(index);
    case StorageClass::blob: return columnBlob(index);
    case StorageClass::null: break;
  }
  return nullptr;
}

std::string Statement::expandedSql() const {
  char* expanded = sqlite3_expanded_sql(statement_.get());
  // Null means that memory ran out or the expanded text would exceed SQLite's length limit; the
  // SQL with its placeholders serves instead.
  if (expanded == nullptr) return std::string(sql());
  std::string text(expanded);
  // The string was allocated by SQLite, so it must go back through sqlite3_free().
  sqlite3_free(expanded);
  return text;
}

// The view points into memory the statement owns and ends with it.
std::string_view Statement::sql() const noexcept {
  const char* text = sqlite3_sql(statement_.get());
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// SQLite also counts a plain BEGIN or COMMIT as read-only, since neither changes the database
// directly.
bool Statement::isReadOnly() const noexcept { return sqlite3_stmt_readonly(statement_.get()) != 0; }

}  // namespace tarvex::sqlite
