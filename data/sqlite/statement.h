// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "data/sqlite/result_columns.h"
#include "data/sqlite/sql_value.h"

typedef struct sqlite3_stmt sqlite3_stmt;

namespace tarvex::sqlite {

class Connection;

/// @brief One prepared statement; values reach it only through bound parameters.
///
/// The constructor prepares or throws. bind() copies texts and blobs, so the
/// caller's buffers may die at once. Column reads copy out: a value read from
/// one row is no longer valid storage after the next step(), so none is handed
/// out by reference. Move-only; the connection must outlive it.
class Statement {
 public:
  /// @throw Exception when the SQL does not prepare.
  Statement(Connection& connection, std::string_view sql);
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;
  ~Statement();

  /// Binds the 1-based parameter. Takes integers, bool, reals, texts,
  /// Bytes, nullptr, SqlValue and std::optional of those (empty binds NULL).
  template <class T>
  void bind(int index, const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, std::nullptr_t> || std::is_same_v<V, std::nullopt_t>) {
      bindNull(index);
    } else if constexpr (std::is_same_v<V, bool>) {
      bindInt64(index, value ? 1 : 0);
    } else if constexpr (std::is_integral_v<V>) {
      bindInt64(index, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
      bindDouble(index, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      bindText(index, std::string_view(value));
    } else if constexpr (std::is_same_v<V, Bytes>) {
      bindBlob(index, value);
    } else if constexpr (std::is_same_v<V, SqlValue>) {
      bindValue(index, value);
    } else {
      if (value) {
        bind(index, *value);
      } else {
        bindNull(index);
      }
    }
  }
  /// Binds `values` to the parameters 1..n.
  void bindAll(std::span<const SqlValue> values);
  /// Binds a text without copying it, for a caller that runs the statement
  /// while `value` lives and unbinds it before letting go of it (UnbindOnExit).
  void bindTextInPlace(int index, std::string_view value);

  /// Steps once: true when a row is ready, false when done. A step that
  /// fails leaves the statement reset (bindings kept), ready to run again.
  /// @throw Exception (with the expanded SQL)
  bool step();
  /// Steps to the end; returns the rows changed.
  int run();
  /// Makes the statement ready to run again; bindings stay.
  void reset();
  /// The noexcept twin of reset() for cleanup paths.
  int tryReset() noexcept;
  void clearBindings() noexcept;

  /// True between a step that gave a row and the reset or the end: the
  /// statement holds its read snapshot.
  bool isBusy() const noexcept;

  int columnCount() const noexcept;
  std::string columnName(int index) const;
  /// The result's column names, made once and shared by every result of the
  /// statement while they stay the same (a schema change re-prepares it).
  std::shared_ptr<const ResultColumns> columns() const;
  bool isNull(int index) const noexcept;
  StorageClass storageClass(int index) const noexcept;
  std::int64_t columnInt64(int index) const noexcept;
  double columnDouble(int index) const noexcept;
  std::string columnText(int index) const;
  /// The cell's text without a copy: valid until the next step, reset or
  /// read of the same cell in another type.
  std::string_view columnTextView(int index) const;
  Bytes columnBlob(int index) const;
  /// The cell with its storage class.
  SqlValue columnValue(int index) const;

  /// The SQL with the bound values written in.
  std::string expandedSql() const;
  std::string_view sql() const noexcept;
  /// True for statements that cannot change the database.
  bool isReadOnly() const noexcept;

 private:
  void bindInt64(int index, std::int64_t value);
  void bindDouble(int index, double value);
  void bindText(int index, std::string_view value);
  void bindBlob(int index, const Bytes& value);
  void bindNull(int index);
  void bindValue(int index, const SqlValue& value);
  void check(int rc) const;

  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
  Connection* connection_ = nullptr;
  mutable std::shared_ptr<const ResultColumns> columns_;
  mutable int namesPrepared_ = 0;  // the re-prepare count the names were read at
};

/// @brief Resets a statement when the scope ends, however it ends, so that a
/// statement left mid-result does not keep its read snapshot open.
class ResetOnExit {
 public:
  explicit ResetOnExit(Statement& statement) noexcept : statement_(statement) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { statement_.tryReset(); }

 private:
  Statement& statement_;
};

/// Resets a statement and clears its bindings when it goes out of scope:
/// no text bound in place outlives the scope that holds it.
class UnbindOnExit {
 public:
  explicit UnbindOnExit(Statement& statement) noexcept : statement_(statement) {}
  UnbindOnExit(const UnbindOnExit&) = delete;
  UnbindOnExit& operator=(const UnbindOnExit&) = delete;
  ~UnbindOnExit() {
    statement_.tryReset();
    statement_.clearBindings();
  }

 private:
  Statement& statement_;
};

}  // namespace tarvex::sqlite
