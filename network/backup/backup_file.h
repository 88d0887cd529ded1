// SPDX-License-Identifier: MIT
#pragma once
// The backup file: a gzip stream of one compact JSON object
//   {"formatVersion": 1, "schemaVersion": 57, "appVersion", "exportedAt",
//    "tables": {<key>: [rows]}, "avatars": {<file name>: <base64>}}
// and everything a file must pass before any of it is written: its versions,
// its tables' shapes, each row readable as its entity with every column of
// its table's kind, no clear password and picture names that stay inside the
// avatars folder.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/value_type.h"
#include "data/types/bytes.h"
#include "network/backup/backup_file_scan.h"

namespace tarvex {

class AppLocalizations;

inline constexpr int kBackupFormatVersion = 1;
inline constexpr const char* kBackupFileExtension = "tarvexbackup";
/// The most text a backup may decompress to.
inline constexpr std::size_t kMaxBackupTextBytes = BackupReadLimits{}.maxTextBytes;

/// Why a file is refused; `reason` is for the log, never for the user.
class BackupFileRefused : public std::runtime_error {
 public:
  enum class Kind {
    invalid,       // not a backup, damaged, or unsafe
    newerVersion,  // made by a newer version of the program
  };
  BackupFileRefused(Kind kind, const std::string& reason) : std::runtime_error(reason), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }
  /// What the user is told, in the catalogue's language: an invalid file or
  /// one of a newer version.
  std::string message(const AppLocalizations& l10n) const;

 private:
  Kind kind_;
};

namespace backup_file {

/// Every key a backup's tables map may hold.
const std::vector<std::string_view>& tableKeys();

/// True for a name that is a bare file name: not empty, no "/", "\" or "..".
bool isSafeAvatarName(std::string_view name);

/// The file's bytes: the members in their order, compact JSON, gzip. The
/// "appSettings" rows of device-local keys are left out. The tables are
/// written and released a row at a time, so the whole text is never held.
Bytes encode(Json tables, const Json& avatars, const std::string& appVersion, const std::string& exportedAt);

/// The JSON object of a file, gzip (from its signature) or plain UTF-8 JSON,
/// once the whole file has passed: its text is read twice as it inflates,
/// first to check every row alone, then, when all passed, to build the object.
/// @throw BackupFileRefused newerVersion for a "formatVersion" above 1 or an
///        integer "schemaVersion" above this build's; invalid for no bytes,
///        damaged gzip, text that is not UTF-8 or not JSON or goes past a
///        limit, and anything a backup of this program never holds.
Json read(const Bytes& bytes, const BackupReadLimits& limits = {});

/// Checks one row of the table under `key` as the apply will read it.
/// @throw BackupFileRefused invalid (the reason names the row's column).
void checkRow(std::string_view key, const Json& row);

}  // namespace backup_file
}  // namespace tarvex
