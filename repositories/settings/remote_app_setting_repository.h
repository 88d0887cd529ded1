// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/app_settings_dao.h"
#include "network/client/remote_query_manager.h"
#include "network/providers/command_gateway.h"
#include "repositories/settings/app_setting_repository.h"

namespace tarvex {

/// The settings of a client terminal. The shop's settings are the server's:
/// read through its live queries, written by "setSetting" and delete
/// commands, a refusal raised. The keys of one device's own set-up
/// (isDeviceLocalSettingKey: language, theme, printers, ticket layout, cash
/// fund, ...) stay in this device's own table, which the replica never fills
/// from the server, so one terminal's choice never replaces another's.
class RemoteAppSettingRepository final : public AppSettingRepository {
 public:
  RemoteAppSettingRepository(std::shared_ptr<RemoteQueryManager> queries, std::shared_ptr<CommandGateway> gateway,
                             std::shared_ptr<AppSettingsDao> deviceSettings)
      : queries_(std::move(queries)), gateway_(std::move(gateway)), deviceSettings_(std::move(deviceSettings)) {}

  Task<std::optional<std::string>> get(std::string key) override;
  /// @throw the failed command's error text ("El servidor rechazó el comando" without one).
  Task<void> set(std::string key, std::string value) override;
  /// @throw as set.
  Task<void> remove(std::string key) override;
  /// The server's settings together with this device's own keys.
  Stream<SettingsMap> watchAll() override;

 private:
  std::shared_ptr<RemoteQueryManager> queries_;
  std::shared_ptr<CommandGateway> gateway_;
  std::shared_ptr<AppSettingsDao> deviceSettings_;
};

}  // namespace tarvex
