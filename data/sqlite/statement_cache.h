// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "data/sqlite/statement.h"

namespace tarvex::sqlite {

class Connection;

/// @brief Prepared statements kept by SQL text for one connection.
///
/// Declare it after the connection it serves, so that it dies first. A
/// statement handed out stays valid until the cache is cleared; it is reset
/// and its bindings cleared each time it is handed out again, so a caller
/// must be done with it before asking for the same SQL again.
class StatementCache {
 public:
  explicit StatementCache(Connection& connection) : connection_(connection) {}

  Statement& prepare(std::string_view sql);
  void clear() noexcept { statements_.clear(); }

 private:
  Connection& connection_;
  std::unordered_map<std::string, Statement> statements_;
};

}  // namespace tarvex::sqlite
