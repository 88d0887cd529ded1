// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvex::sqlite {
class Connection;
class QueryRow;
}  // namespace tarvex::sqlite

namespace tarvex::migrations {

/// The dump's file name inside the application-support folder.
inline constexpr std::string_view kLegacyDumpFileName = "zuvin_legacy_v23_backup.json";

/// The row as a JSON object, keys in column order: texts, numbers and NULL as
/// they are, blobs as standard base64 text. Reals without a JSON number form
/// (infinities, NaN) become the texts "Infinity", "-Infinity" and "NaN", so one
/// such cell cannot cost the whole dump.
nlohmann::ordered_json jsonSafeRow(const sqlite::QueryRow& row);

/// Writes every row of every current table that the old file has to
/// `<folder>/zuvin_legacy_v23_backup.json` (tables in create order), before a
/// file of version 23 or lower is wiped. An existing dump is never replaced:
/// it may hold another file's data, or the complete data of an interrupted
/// wipe whose next attempt finds less; the new dump then takes the first free
/// name "zuvin_legacy_v23_backup-2.json", "-3", …. The file is written to a
/// temporary name, flushed and linked, with mode 0600 (it holds password
/// hashes and settings). A dump already there with the same rows (a wipe
/// interrupted after its dump, tried again) is kept and no other is written.
/// Never throws: failures are logged and the wipe goes on.
void backupLegacyDataBeforeWipe(sqlite::Connection& db, const std::string& folder);

/// Removes the temporary files of dumps that were never finished (the
/// process ended while writing one) from `folder`; one still being written,
/// which its writer keeps locked, stays. Never throws.
void removeStaleDumpFiles(const std::string& folder) noexcept;

}  // namespace tarvex::migrations
