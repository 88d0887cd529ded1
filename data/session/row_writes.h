// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

/// @brief Which rows of which tables a committed write changed, by rowid, as
/// SQLite's update hook saw them: inserted, updated and deleted rows alike.
///
/// A reader re-reads the rows it follows by rowid; a rowid that no longer
/// reads was deleted. A table with more rows written than are worth keeping
/// (a bulk load, an import) is kept as "every row", and so is everything when
/// the record was lost (a follower's first read, a failed re-read).
class RowWrites {
 public:
  /// Beyond this many rowids of one table the table counts as wholly written.
  static constexpr std::size_t kMaxRowsPerTable = 4096;

  /// A record that says every row of every table may have changed.
  static RowWrites everything() {
    RowWrites all;
    all.everything_ = true;
    return all;
  }

  void add(std::string_view table, std::int64_t rowid);
  /// Adds what `other` holds.
  void merge(const RowWrites& other);
  void clear() noexcept {
    tables_.clear();
    everything_ = false;
  }

  bool empty() const noexcept { return !everything_ && tables_.empty(); }
  /// True when every row may have changed.
  bool isEverything() const noexcept { return everything_; }
  /// True when any row of the table was written (or may have been).
  bool touches(std::string_view table) const;
  /// True when every row of the table may have changed.
  bool wholeTable(std::string_view table) const;
  /// The table's written rowids, ascending, each once; empty when none or
  /// when wholeTable().
  std::vector<std::int64_t> rowsOf(std::string_view table) const;

 private:
  struct Table {
    std::vector<std::int64_t> rows;  // in the order written, repeats allowed
    bool whole = false;
  };
  Table& tableOf(std::string_view table);

  std::map<std::string, Table, std::less<>> tables_;
  bool everything_ = false;
};

}  // namespace tarvex
