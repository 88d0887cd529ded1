// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex::migrations {

/// The schema version this build creates and upgrades to.
inline constexpr int kSchemaVersion = 57;

/// Brings a file recorded at `from` to version `to` (always 57).
///
/// Version 23 or lower: the old rows are dumped to the application-support
/// folder `appSupportFolder` (see legacy_dump.h), then every current table is
/// dropped in reverse create order and created afresh. Versions 24 to 56: the
/// upgrade steps whose key is `from` or higher, in order. A version above `to`
/// is left alone.
///
/// Foreign-key enforcement is off for the whole upgrade and on again at the
/// end. The work runs in one transaction that also records `to` as the user
/// version, after orphaned kitchen-order lines are removed and the foreign
/// keys checked (violations the old file brought along are logged) and the
/// default expense categories the file lacks seeded. So a file
/// is either still at `from` with its old schema, whatever failed, or at `to`
/// with the new one; the next opening simply starts again.
/// @throw sqlite::Exception from the first statement that fails.
void upgradeSchema(sqlite::Connection& db, int from, int to, const std::string& appSupportFolder);

}  // namespace tarvex::migrations
