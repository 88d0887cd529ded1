// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/app_settings_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/settings/app_setting_repository.h"

namespace tarvex {

/// The settings of this device's table. A stored value is handed to the
/// interceptor whole (its audit entry is shortened and masked there, with
/// settingAuditDetails), except the device-local keys
/// (isDeviceLocalSettingKey), which describe this device alone and never
/// leave it. A removal hands nothing over.
class LocalAppSettingRepository final : public AppSettingRepository {
 public:
  LocalAppSettingRepository(std::shared_ptr<AppSettingsDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::optional<std::string>> get(std::string key) override { return dao_->get(std::move(key)); }
  Task<void> set(std::string key, std::string value) override;
  Task<void> remove(std::string key) override { return dao_->remove(std::move(key)); }
  Stream<SettingsMap> watchAll() override { return dao_->watchAll(); }

 private:
  std::shared_ptr<AppSettingsDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
