// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/steps/settings.h"

namespace tarvex {

/// The business settings: text values under text keys.
class AppSettingRepository {
 public:
  virtual ~AppSettingRepository() = default;

  /// The value, or none when the key has no row.
  virtual Task<std::optional<std::string>> get(std::string key) = 0;
  /// Completes when the value is stored.
  virtual Task<void> set(std::string key, std::string value) = 0;
  /// Completes when the row is gone; a key without a row is no error.
  virtual Task<void> remove(std::string key) = 0;
  /// Every setting, key to value, now and again after every change.
  virtual Stream<SettingsMap> watchAll() = 0;
};

}  // namespace tarvex
