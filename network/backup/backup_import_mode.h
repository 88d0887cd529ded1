// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

/// How a backup file's data meets the data present.
enum class BackupImportMode {
  /// Everything a backup carries is deleted first, then the backup's rows are written.
  replace,
  /// Nothing is deleted: rows that match by business key take the local ids,
  /// every row of the backup is inserted or updated.
  merge,
};

}  // namespace tarvex
