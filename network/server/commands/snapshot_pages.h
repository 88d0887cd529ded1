// SPDX-License-Identifier: MIT
#pragma once
// The snapshot's tables read a page at a time: one statement per table,
// stepped across pages, so that a busy shop's history never sits in memory
// whole. The network snapshot sends each page as it is read; the backup
// gathers them all.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/tarvex_modules.h"

namespace tarvex {

class DatabaseSession;
namespace sqlite {
class Statement;
}

/// One page of one table of the snapshot.
struct SnapshotPage {
  std::string key;     // the table's snapshot key ("saleItems")
  int tableIndex = 0;  // its place among the snapshot's tables, from 0
  int pageIndex = 0;   // its place among the table's pages, from 0
  bool lastOfTable = false;
  Json rows = Json::array();
};

class SnapshotPageReader {
 public:
  struct Options {
    bool includeImages = false;
    /// The users' stored password hashes and the device-local settings (the backup).
    bool includeUserCredentials = false;
    /// The newest audit entries at the most; none: the whole log.
    std::optional<int> auditLogLimit;
    /// The audit entries about pay (the backup); the network snapshot leaves
    /// them out, as it leaves out pay itself.
    bool payrollAuditEntries = false;
  };

  /// The snapshot's tables, in key order (32).
  static const std::vector<std::string>& keys();

  explicit SnapshotPageReader(Options options);
  ~SnapshotPageReader();
  SnapshotPageReader(const SnapshotPageReader&) = delete;
  SnapshotPageReader& operator=(const SnapshotPageReader&) = delete;

  /// The next page, of 1 to `maxRows` rows (an empty table gives one empty
  /// page); none once every table has been read. Every call reads through
  /// the same session, inside the caller's one read transaction.
  std::optional<SnapshotPage> next(DatabaseSession& session, int maxRows);

 private:
  Json rowJson(DatabaseSession& session);

  Options options_;
  std::size_t table_ = 0;
  int page_ = 0;
  std::unique_ptr<sqlite::Statement> statement_;  // of table_, when started
  std::optional<Json> ahead_;                     // a row read past the last page's end
  bool exhausted_ = false;                        // the statement of table_ gave its last row
  std::map<std::string, std::vector<TarvexModules>> modules_;  // by user id, read with the users
};

}  // namespace tarvex
