// SPDX-License-Identifier: MIT
#include "core/settings/setting_keys.h"

#include <algorithm>

namespace tarvex {

// Compares the key with each listed one in turn; reaching the end means it is not device-local.
bool isDeviceLocalSettingKey(std::string_view key) {
  return std::find(kDeviceLocalSettingKeys.begin(), kDeviceLocalSettingKeys.end(), key) !=
         kDeviceLocalSettingKeys.end();
}

}  // namespace tarvex
