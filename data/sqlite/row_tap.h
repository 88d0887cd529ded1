// SPDX-License-Identifier: MIT
#pragma once
// A statement's rows handed to C++ inside SQLite's own loop, through a SQL
// function every connection knows: a pass over a million index entries that
// groups them in a way SQL cannot order by (local days) then costs one call a
// row instead of one step of the statement a row, about half the time.

#include <cstdint>
#include <functional>
#include <string_view>

#include "data/sqlite/sql_value.h"

typedef struct sqlite3_value sqlite3_value;

namespace tarvex::sqlite {

class Connection;
class Statement;

/// The SQL function: "tarvex_tap(a, b, ...)" hands its arguments to the
/// runTapped() running on this thread and gives NULL (outside one, it only
/// gives NULL). Use it as "SELECT COUNT(tarvex_tap(...)) FROM ...".
inline constexpr std::string_view kTapFunction = "tarvex_tap";

/// One call's arguments, read as a statement's columns are.
class TapValues {
 public:
  explicit TapValues(sqlite3_value** values) noexcept : values_(values) {}
  StorageClass storageClass(int index) const noexcept;
  std::int64_t int64(int index) const noexcept;
  double real(int index) const noexcept;

 private:
  sqlite3_value** values_;
};

/// Makes the tap function known to the connection (its opening does).
void addTapFunction(Connection& connection);

/// Steps `statement` to its end with `each` called for every call of the tap
/// function in it, in the order SQLite makes them. An exception from `each`
/// stops the statement and comes out of here.
/// @throw Exception
void runTapped(Statement& statement, const std::function<void(const TapValues&)>& each);

}  // namespace tarvex::sqlite
