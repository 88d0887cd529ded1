// SPDX-License-Identifier: MIT
#include "repositories/settings/local_app_setting_repository.h"

#include <utility>

#include "network/sync/app_setting_keys.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {

Task<void> LocalAppSettingRepository::set(std::string key, std::string value) {
  co_await dao_->set(key, value);
  if (isDeviceLocalSettingKey(key)) co_return;
  co_await handOverLogged(interceptor_->syncAppSetting(key, std::move(value)), "Setting " + key);
}

}  // namespace tarvex
