// SPDX-License-Identifier: MIT
#pragma once
// Emptying the business tables: the factory reset, and the demo data's first
// step (which keeps the users).
#include <functional>
#include <span>
#include <string_view>

#include "core/async/task.h"
#include "data/session/table_set.h"

namespace tarvex {

class AppDatabase;
class DatabaseSession;

/// The tables emptied, each before the tables its rows reference, so that no
/// foreign key refuses a deletion; the users and what hangs on them last.
/// The server's record of executed commands is never emptied.
std::span<const std::string_view> wipedTables(bool preserveUsers);

/// Deletes every row of wipedTables(preserveUsers), in order (the turns'
/// stock snapshots go with their turns). Opens no transaction of its own.
/// @throw sqlite::Exception
void deleteAllRowsOn(DatabaseSession& session, bool preserveUsers);

/// One transaction: every table emptied, users included, then the default
/// expense categories and payment methods seeded as in a new database, then
/// `alsoInTransaction` (the change log's restart). On any error nothing is
/// deleted.
Task<void> wipeDatabase(AppDatabase& database, std::function<void(DatabaseSession&)> alsoInTransaction = {});

}  // namespace tarvex
