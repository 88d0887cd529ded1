// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/daos/steps/settings.h"

namespace tarvex {

/// @brief The settings: text values under text keys, shared by every terminal
/// of a server. Reached as `AppDatabase::appSettingsDao()`.
///
/// Gives no meaning to any key. Keys match exactly (letter case counts). A
/// boolean is stored as text and reads true only when it is exactly "true".
/// Database errors pass through unchanged.
///
/// Code already on the database worker (the open-time maintenance, jobs of
/// other DAOs) uses the same operations of data/daos/steps/settings.h; the
/// functions here run them as one job each.
class AppSettingsDao : public Dao {
 public:
  using Dao::Dao;

  /// The value, or none when the key has no row.
  Task<std::optional<std::string>> get(std::string key);
  Task<SettingsMap> getAll();
  /// The map now, and again after every committed change of the settings.
  Stream<SettingsMap> watchAll();
  /// Inserts the key, or overwrites its value and `updated_at` (now): one
  /// statement, so the key never has two rows nor passes through none.
  Task<void> set(std::string key, std::string value);
  /// Deletes the key's row; a missing key is no error.
  Task<void> remove(std::string key);
  /// True for "true", false for any other stored text, none without a row.
  Task<std::optional<bool>> getBool(std::string key);
  /// Stores "true" or "false".
  Task<void> setBool(std::string key, bool value);
};

}  // namespace tarvex
