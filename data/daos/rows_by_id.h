// SPDX-License-Identifier: MIT
#pragma once
// The rows of a small table that a long list refers to (its users, its
// currencies), each read once per list rather than with every listed row.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"

namespace tarvex {

/// The row with that id, read by `sql` (one "?" for the id) the first time
/// it is asked for; none for no id or no such row.
template <class Row>
class RowsById {
 public:
  RowsById(DatabaseSession& session, std::string sql) : session_(session), sql_(std::move(sql)) {}

  const std::optional<Row>& find(const std::optional<std::string>& id) {
    static const std::optional<Row> none;
    if (!id) return none;
    auto found = rows_.find(*id);
    if (found == rows_.end()) {
      const sqlite::SqlValue key[] = {*id};
      found = rows_.emplace(*id, singleRowAs<Row>(session_.select(sql_, key))).first;
    }
    return found->second;
  }

 private:
  DatabaseSession& session_;
  std::string sql_;
  std::map<std::string, std::optional<Row>, std::less<>> rows_;
};

}  // namespace tarvex
