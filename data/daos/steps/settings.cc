// SPDX-License-Identifier: MIT
#include "data/daos/steps/settings.h"

#include "data/daos/steps/single_row.h"
#include "data/session/database_session.h"
#include "data/tables/app_settings.h"
#include "data/tables/table_writes.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

// Reads and writes settings as rows of a key and a text value. A write builds the whole row with
// the session's time, checks it and inserts it with an update on conflict, so callers need not
// know whether the key exists. The boolean functions go through the same text functions, with this
// constant as the one spelling that reads as true.
constexpr std::string_view kTrue = "true";

}  // namespace

std::optional<std::string> readSetting(DatabaseSession& session, std::string_view key) {
  const sqlite::SqlValue args[] = {std::string(key)};
  auto row = singleRowOrNone(session.select("SELECT value FROM app_settings WHERE key = ?", args));
  if (!row) return std::nullopt;
  // std::get throws when the stored value is not text, NULL included.
  return std::get<std::string>(row->at("value"));
}

SettingsMap readAllSettings(DatabaseSession& session) {
  SettingsMap settings;
  for (const auto& row : session.select("SELECT key, value FROM app_settings")) {
    settings.emplace(std::get<std::string>(row.at("key")), std::get<std::string>(row.at("value")));
  }
  return settings;
}

void writeSetting(DatabaseSession& session, std::string_view key, std::string_view value) {
  const AppSetting row{std::string(key), std::string(value), session.stamps().now()};
  const ColumnValues columns = row.toColumns();
  checkIntegrity(appSettingsTableInfo(), columns, true, [&row] { return row.toString(); });
  insertRow(session, appSettingsTableInfo(), columns, InsertMode::updateOnConflict);
}

void removeSetting(DatabaseSession& session, std::string_view key) {
  const sqlite::SqlValue args[] = {std::string(key)};
  session.execute("DELETE FROM app_settings WHERE key = ?", args);
}

std::optional<bool> readBoolSetting(DatabaseSession& session, std::string_view key) {
  const std::optional<std::string> value = readSetting(session, key);
  // A missing row stays distinct from a stored false, so the caller can apply a default of its
  // own.
  if (!value) return std::nullopt;
  return *value == kTrue;
}

void writeBoolSetting(DatabaseSession& session, std::string_view key, bool value) {
  writeSetting(session, key, value ? kTrue : std::string_view("false"));
}

}  // namespace tarvex
