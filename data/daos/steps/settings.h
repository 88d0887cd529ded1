// SPDX-License-Identifier: MIT
#pragma once
// The settings' reads and writes on the database worker, for AppSettingsDao's
// jobs and for other jobs that read or write a setting (the open-time
// maintenance). A boolean is stored as text and reads true only when it is
// exactly "true".

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class DatabaseSession;

/// Every setting, key to value.
using SettingsMap = std::map<std::string, std::string>;

/// The value, or none when the key has no row.
std::optional<std::string> readSetting(DatabaseSession& session, std::string_view key);
SettingsMap readAllSettings(DatabaseSession& session);
/// Inserts the key, or overwrites its value and `updated_at` (now), in one statement.
void writeSetting(DatabaseSession& session, std::string_view key, std::string_view value);
/// Deletes the key's row; nothing when there is none.
void removeSetting(DatabaseSession& session, std::string_view key);
/// True for "true", false for any other stored text, none without a row.
std::optional<bool> readBoolSetting(DatabaseSession& session, std::string_view key);
/// Stores "true" or "false".
void writeBoolSetting(DatabaseSession& session, std::string_view key, bool value);

}  // namespace tarvex
