// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/sqlite/statement.h"

namespace tarvex::sqlite {

class Connection;

/// @brief Prepared statements kept by SQL text for one connection, at most
/// `capacity` of them: the least recently asked for goes first.
///
/// Declare it after the connection it serves, so that it dies first. A
/// statement handed out is reset and its bindings cleared each time it is
/// handed out again, so a caller must be done with it before asking for the
/// same SQL again. It stays valid while it is mid-result (never dropped while
/// busy) and otherwise until `capacity` other texts have been asked for.
class StatementCache {
 public:
  /// Room for every statement the data-access objects run (a few hundred
  /// texts: the fixed queries, the table writes by column set, the filtered
  /// lists by the filters given) with space to spare; a prepared statement
  /// costs a few kilobytes.
  static constexpr std::size_t defaultCapacity = 512;

  explicit StatementCache(Connection& connection, std::size_t capacity = defaultCapacity)
      : connection_(connection), capacity_(capacity == 0 ? 1 : capacity) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  Statement& prepare(std::string_view sql);
  void clear() noexcept;

  std::size_t size() const noexcept { return entries_.size(); }
  std::size_t capacity() const noexcept { return capacity_; }

 private:
  struct Entry {
    std::string sql;
    Statement statement;
  };
  void evictBeyondCapacity() noexcept;

  Connection& connection_;
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently asked for first
  // Keys view the texts held in the entries; list nodes never move.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace tarvex::sqlite
