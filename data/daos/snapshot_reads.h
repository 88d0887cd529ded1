// SPDX-License-Identifier: MIT
#pragma once
// The reads of a whole table that a terminal's snapshot and a backup send it
// by: each table in the order its rows travel, stepped a row at a time so a
// busy shop's history is never held whole.

#include <cstdint>
#include <memory>
#include <optional>

#include "data/tables/table_info.h"

namespace tarvex {

class DatabaseSession;
namespace sqlite {
class Statement;
}

/// A statement over every row of `table` in its snapshot order (the newest
/// first for most; the audit entries newest first, at most `auditLogLimit`
/// of them, none: all). It is prepared on the session's connection, not
/// taken from its cache, so a reader may step it across several jobs.
/// @throw std::invalid_argument for a table no snapshot sends.
std::unique_ptr<sqlite::Statement> openSnapshotRead(DatabaseSession& session, const TableInfo& table,
                                                    std::optional<std::int64_t> auditLogLimit);

}  // namespace tarvex
