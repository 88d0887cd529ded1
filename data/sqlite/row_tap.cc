// SPDX-License-Identifier: MIT
#include "data/sqlite/row_tap.h"

#include <sqlite3.h>

#include <exception>
#include <string>
#include <utility>

#include "data/sqlite/connection.h"
#include "data/sqlite/exception.h"
#include "data/sqlite/statement.h"

namespace tarvex::sqlite {
namespace {

// Passes the arguments of a SQL function to a C++ callback while a statement runs. runTapped()
// publishes the callback through a thread-local pointer and steps the statement; SQLite then calls
// tap(), which finds the callback there. An exception must not cross SQLite's C code, so tap()
// stores it and reports a SQL error, which makes step() throw. The function must be registered on
// a connection before SQL naming it is prepared there.
struct ActiveTap {
  const std::function<void(const TapValues&)>* each = nullptr;
  std::exception_ptr failure;
};

// The connection is used by one thread at a time, and a statement runs to its
// end inside runTapped(): the tap of this thread is the one being run.
thread_local ActiveTap* activeTap = nullptr;

void tap(sqlite3_context* context, int, sqlite3_value** values) {
  ActiveTap* active = activeTap;
  if (active != nullptr) {
    try {
      (*active->each)(TapValues(values));
    } catch (...) {
      active->failure = std::current_exception();
      sqlite3_result_error(context, "the row tap failed", -1);
      return;
    }
  }
  sqlite3_result_null(context);
}

}  // namespace

StorageClass TapValues::storageClass(int index) const noexcept {
  switch (sqlite3_value_type(values_[index])) {
    case SQLITE_INTEGER: return StorageClass::integer;
    case SQLITE_FLOAT: return StorageClass::real;
    case SQLITE_TEXT: return StorageClass::text;
    case SQLITE_BLOB: return StorageClass::blob;
    default: return StorageClass::null;
  }
}

std::int64_t TapValues::int64(int index) const noexcept { return sqlite3_value_int64(values_[index]); }
double TapValues::real(int index) const noexcept { return sqlite3_value_double(values_[index]); }

void addTapFunction(Connection& connection) {
  const std::string name(kTapFunction);
  // -1 accepts any number of arguments; SQLITE_DIRECTONLY bars the function from triggers and
  // views.
  const int rc = sqlite3_create_function_v2(connection.handle(), name.c_str(), -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                            nullptr, tap, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw Exception(connection.handle(), rc);
}

void runTapped(Statement& statement, const std::function<void(const TapValues&)>& each) {
  ActiveTap active{.each = &each, .failure = nullptr};
  // The outer tap is put back on both ways out, so a callback may itself call runTapped() on
  // another statement.
  ActiveTap* const outer = std::exchange(activeTap, &active);
  try {
    while (statement.step()) {
    }
  } catch (...) {
    activeTap = outer;
    // The callback's own exception takes precedence over the generic SQL error that step() raised
    // for it.
    if (active.failure) std::rethrow_exception(active.failure);
    throw;
  }
  activeTap = outer;
}

}  // namespace tarvex::sqlite
