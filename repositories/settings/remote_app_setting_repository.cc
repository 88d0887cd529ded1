// SPDX-License-Identifier: MIT
#include "repositories/settings/remote_app_setting_repository.h"

#include <utility>

#include "core/streams/combinators.h"
#include "network/sync/app_setting_keys.h"
#include "network/sync/command.h"

namespace tarvex {
namespace {

// Routes each setting by its key: a device-local one goes to this device's own table, any other to
// the server, reads as queries and writes as commands through the gateway. watchAll joins both
// sources: it turns the server's rows into a map, keeps just the device-local keys of this
// device's table and lays them over the server's.
constexpr const char* kAppSettingEntity = "appSetting";

// The value of a row as text: a missing or non-text one reads as "".
std::string valueOf(const Json& row) {
  const auto value = row.find("value");
  return value != row.end() && value->is_string() ? value->get<std::string>() : std::string();
}

// A later row of a key replaces an earlier one.
SettingsMap settingsOf(const QueryRows& rows) {
  SettingsMap settings;
  for (const Json& row : rows) {
    const auto key = row.find("key");
    // A row without a text key is skipped, while one with a key but no text value still gets an
    // entry, holding "".
    if (key == row.end() || !key->is_string()) continue;
    settings[key->get<std::string>()] = valueOf(row);
  }
  return settings;
}

// Drops whatever else this device's table holds, so that a shared setting stored here cannot cover
// the server's value in watchAll.
SettingsMap deviceLocalOnly(const SettingsMap& settings) {
  SettingsMap own;
  for (const auto& [key, value] : settings)
    if (isDeviceLocalSettingKey(key)) own.emplace(key, value);
  return own;
}

Task<std::optional<std::string>> serverSetting(std::shared_ptr<RemoteQueryManager> queries, std::string key) {
  auto query = queries->queryOnce("getSetting:appSetting", Json{{"key", std::move(key)}});
  const QueryRows rows = co_await std::move(query);
  if (rows.empty()) co_return std::nullopt;
  const auto value = rows.front().find("value");
  // Unlike valueOf, this answers a missing or non-text value with no setting at all, so a caller
  // of get can tell it from a stored empty text.
  if (value == rows.front().end() || !value->is_string()) co_return std::nullopt;
  co_return value->get<std::string>();
}

}  // namespace

Task<std::optional<std::string>> RemoteAppSettingRepository::get(std::string key) {
  if (isDeviceLocalSettingKey(key)) return deviceSettings_->get(std::move(key));
  return serverSetting(queries_, std::move(key));
}

Task<void> RemoteAppSettingRepository::set(std::string key, std::string value) {
  if (isDeviceLocalSettingKey(key)) return deviceSettings_->set(std::move(key), std::move(value));
  return sendOrThrow(gateway_, Command::custom("setSetting", kAppSettingEntity,
                                               Json{{"key", std::move(key)}, {"value", std::move(value)}}));
}

Task<void> RemoteAppSettingRepository::remove(std::string key) {
  if (isDeviceLocalSettingKey(key)) return deviceSettings_->remove(std::move(key));
  return sendOrThrow(gateway_, Command::delete_(std::move(key), kAppSettingEntity));
}

Stream<SettingsMap> RemoteAppSettingRepository::watchAll() {
  Stream<SettingsMap> shared = map(queries_->watchQuery("getAllSettings:appSetting"), settingsOf);
  Stream<SettingsMap> own = map(deviceSettings_->watchAll(), deviceLocalOnly);
  // The server never lists a device's own keys; should it, this device's value wins.
  return distinct(combineLatest(std::move(shared), std::move(own), [](const SettingsMap& server, const SettingsMap& device) {
    // With a=1 and b=2 from the server and b=3 from the device, the result is a=1 and b=3.
    SettingsMap all = server;
    for (const auto& [key, value] : device) all[key] = value;
    return all;
  }));
}

}  // namespace tarvex
