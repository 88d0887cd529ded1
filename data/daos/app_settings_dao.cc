// SPDX-License-Identifier: MIT
#include "data/daos/app_settings_dao.h"

#include <utility>

#include "data/database/query_watcher.h"
#include "data/tables/app_settings.h"

namespace tarvex {

Task<std::optional<std::string>> AppSettingsDao::get(std::string key) {
  return runForKey(std::move(key), readSetting);
}

Task<SettingsMap> AppSettingsDao::getAll() {
  auto read = db().run({}, [](DatabaseSession& session) { return readAllSettings(session); });
  co_return co_await std::move(read);
}

Stream<SettingsMap> AppSettingsDao::watchAll() {
  return watchQuery<SettingsMap>(db(), {"app_settings"}, [](DatabaseSession& session) { return readAllSettings(session); });
}

Task<void> AppSettingsDao::set(std::string key, std::string value) {
  auto write = db().run({"app_settings"}, [key = std::move(key), value = std::move(value)](DatabaseSession& session) {
    writeSetting(session, key, value);
  });
  co_await std::move(write);
}

Task<void> AppSettingsDao::remove(std::string key) {
  auto remove = db().appSettings().deleteWhere("key = ?", {std::move(key)});
  co_await std::move(remove);
}

Task<std::optional<bool>> AppSettingsDao::getBool(std::string key) {
  return runForKey(std::move(key), readBoolSetting);
}

Task<void> AppSettingsDao::setBool(std::string key, bool value) {
  auto write = db().run({"app_settings"}, [key = std::move(key), value](DatabaseSession& session) {
    writeBoolSetting(session, key, value);
  });
  co_await std::move(write);
}

}  // namespace tarvex
