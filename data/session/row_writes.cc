// SPDX-License-Identifier: MIT
#include "data/session/row_writes.h"

#include <algorithm>

namespace tarvex {

// Collects written rowids per table and gives up detail for a bounded size: past the limit a table
// is only known as wholly written. That state is final until clear(), and both add() and merge()
// skip such tables.
RowWrites::Table& RowWrites::tableOf(std::string_view table) {
  auto it = tables_.find(table);
  if (it == tables_.end()) it = tables_.emplace(std::string(table), Table{}).first;
  return it->second;
}

void RowWrites::add(std::string_view table, std::int64_t rowid) {
  Table& written = tableOf(table);
  if (written.whole) return;
  // The same row written again and again (a stock counter) stays one entry.
  if (!written.rows.empty() && written.rows.back() == rowid) return;
  // With 4096 rowids stored, the next one that differs from the last turns the table whole;
  // repeats that are not adjacent count towards the limit.
  if (written.rows.size() >= kMaxRowsPerTable) {
    written.whole = true;
    written.rows = {};
    return;
  }
  written.rows.push_back(rowid);
}

void RowWrites::merge(const RowWrites& other) {
  everything_ = everything_ || other.everything_;
  for (const auto& [name, table] : other.tables_) {
    Table& mine = tableOf(name);
    if (mine.whole) continue;
    // The sum counts repeats too: 3000 and 2000 entries make the table whole even if they name the
    // same rows, while 4000 and 96 still fit.
    if (table.whole || mine.rows.size() + table.rows.size() > kMaxRowsPerTable) {
      mine.whole = true;
      mine.rows = {};
      continue;
    }
    mine.rows.insert(mine.rows.end(), table.rows.begin(), table.rows.end());
  }
}

bool RowWrites::touches(std::string_view table) const { return everything_ || tables_.find(table) != tables_.end(); }

bool RowWrites::wholeTable(std::string_view table) const {
  if (everything_) return true;
  const auto it = tables_.find(table);
  return it != tables_.end() && it->second.whole;
}

std::vector<std::int64_t> RowWrites::rowsOf(std::string_view table) const {
  const auto it = tables_.find(table);
  if (everything_ || it == tables_.end() || it->second.whole) return {};
  // Sorts a copy, because add() compares with the last rowid written and needs the stored order.
  // Sorting comes first since unique drops only neighbours: 7, 3, 7 becomes 3, 7.
  std::vector<std::int64_t> rows = it->second.rows;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace tarvex
