// SPDX-License-Identifier: MIT
#include "data/daos/app_settings_dao.h"

#include <utility>

#include "data/database/query_watcher.h"
#include "data/database/table_writes.h"
#include "data/tables/app_settings.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

constexpr std::string_view kTrue = "true";

}  // namespace

std::optional<std::string> AppSettingsDao::get(DatabaseSession& session, std::string_view key) {
  const sqlite::SqlValue args[] = {std::string(key)};
  auto row = singleRowOrNone(session.select("SELECT value FROM app_settings WHERE key = ?", args));
  if (!row) return std::nullopt;
  return std::get<std::string>(row->at("value"));
}

SettingsMap AppSettingsDao::getAll(DatabaseSession& session) {
  SettingsMap settings;
  for (const auto& row : session.select("SELECT key, value FROM app_settings")) {
    settings.emplace(std::get<std::string>(row.at("key")), std::get<std::string>(row.at("value")));
  }
  return settings;
}

void AppSettingsDao::set(DatabaseSession& session, std::string_view key, std::string_view value) {
  const AppSetting row{std::string(key), std::string(value), DateTime::now()};
  const ColumnValues columns = row.toColumns();
  checkIntegrity(appSettingsTableInfo(), columns, true, [&row] { return row.toString(); });
  insertRow(session, appSettingsTableInfo(), columns, InsertMode::updateOnConflict);
}

std::optional<bool> AppSettingsDao::getBool(DatabaseSession& session, std::string_view key) {
  const std::optional<std::string> value = get(session, key);
  if (!value) return std::nullopt;
  return *value == kTrue;
}

void AppSettingsDao::setBool(DatabaseSession& session, std::string_view key, bool value) {
  set(session, key, value ? kTrue : std::string_view("false"));
}

Task<std::optional<std::string>> AppSettingsDao::get(std::string key) {
  auto read = db().run({}, [key = std::move(key)](DatabaseSession& session) { return get(session, key); });
  co_return co_await std::move(read);
}

Task<SettingsMap> AppSettingsDao::getAll() {
  auto read = db().run({}, [](DatabaseSession& session) { return getAll(session); });
  co_return co_await std::move(read);
}

Stream<SettingsMap> AppSettingsDao::watchAll() {
  return watchQuery<SettingsMap>(db(), {"app_settings"}, [](DatabaseSession& session) { return getAll(session); });
}

Task<void> AppSettingsDao::set(std::string key, std::string value) {
  auto write = db().run({"app_settings"}, [key = std::move(key), value = std::move(value)](DatabaseSession& session) {
    set(session, key, value);
  });
  co_await std::move(write);
}

Task<void> AppSettingsDao::remove(std::string key) {
  auto remove = db().appSettings().deleteWhere("key = ?", {std::move(key)});
  co_await std::move(remove);
}

Task<std::optional<bool>> AppSettingsDao::getBool(std::string key) {
  auto read = db().run({}, [key = std::move(key)](DatabaseSession& session) { return getBool(session, key); });
  co_return co_await std::move(read);
}

Task<void> AppSettingsDao::setBool(std::string key, bool value) {
  auto write = db().run({"app_settings"}, [key = std::move(key), value](DatabaseSession& session) {
    setBool(session, key, value);
  });
  co_await std::move(write);
}

}  // namespace tarvex
