// SPDX-License-Identifier: MIT
#pragma once
// The worker-side steps a terminal's replica empties itself by before it
// takes the server's whole data (a full snapshot or a restored backup).

#include <span>
#include <string_view>

namespace tarvex {

class DatabaseSession;

/// Empties the tables in the order given, inside the caller's transaction,
/// with the foreign-key checks deferred to its commit; `app_settings` keeps
/// the rows of `keptSettingKeys`.
void emptyTablesOn(DatabaseSession& session, std::span<const std::string_view> tables,
                   std::span<const std::string_view> keptSettingKeys);

/// Deletes the pay configurations, runs and run items of users that are no
/// longer stored.
void dropPayrollOfMissingUsersOn(DatabaseSession& session);

}  // namespace tarvex
