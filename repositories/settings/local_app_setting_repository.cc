// SPDX-License-Identifier: MIT
#include "repositories/settings/local_app_setting_repository.h"

#include <utility>

#include "network/sync/app_setting_keys.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {

Task<void> LocalAppSettingRepository::set(std::string key, std::string value) {
  auto write = dao_->set(key, value);
  co_await std::move(write);
  if (isDeviceLocalSettingKey(key)) co_return;
  auto handOver = handOverLogged(interceptor_->syncAppSetting(key, std::move(value)), "Setting " + key);
  co_await std::move(handOver);
}

}  // namespace tarvex
