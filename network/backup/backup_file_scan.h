// SPDX-License-Identifier: MIT
#pragma once
// The first reading of a backup file: its text streams through a JSON event
// reader once, each row is built alone, handed to the row check and let go,
// and nothing else of the file is kept but its two versions. So a file is
// judged whole before anything of it is held, and a refused one costs no
// more than its longest row.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/values/value_type.h"
#include "data/types/bytes.h"

namespace tarvex {

/// How much of a backup's text one reading accepts.
struct BackupReadLimits {
  /// The whole text, inflated: a shop of 50,000 sales of five lines gives
  /// about 61 MB.
  std::size_t maxTextBytes = std::size_t{512} << 20;
  /// One value: a picture in base64 is the longest a backup holds, and no
  /// picture travels in a larger message between terminals either.
  std::size_t maxValueBytes = std::size_t{16} << 20;
  /// One row with all its pictures.
  std::size_t maxRowBytes = std::size_t{48} << 20;
  /// The values of one row, those of its lists and objects included.
  std::size_t maxRowValues = 10'000;
};

/// What the row checks are given. Each throws to refuse; the text of what it
/// throws goes to the log only.
struct BackupScanChecks {
  std::function<bool(std::string_view key)> isTableKey;
  std::function<void(std::string_view key, const Json& row)> row;
  std::function<void(const std::string& name, const Json& picture)> avatar;
};

struct BackupScan {
  /// The text is not a JSON object, is damaged or goes past a limit: nothing
  /// else of the scan counts.
  std::optional<std::string> unreadable;
  /// The top-level members; null when missing. A list or an object is given
  /// as an empty object (it is never an integer).
  Json formatVersion;
  Json schemaVersion;
  bool hasTables = false;
  /// The first table, row or picture refused.
  std::optional<std::string> refused;
};

/// Reads the text once; after the first refusal the rest is only scanned for
/// the versions, unless both were already read.
BackupScan scanBackupText(const Bytes& bytes, const BackupReadLimits& limits, const BackupScanChecks& checks);

}  // namespace tarvex
