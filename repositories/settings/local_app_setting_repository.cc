// SPDX-License-Identifier: MIT
#include "repositories/settings/local_app_setting_repository.h"

#include <utility>

#include "network/sync/app_setting_keys.h"
#include "data/daos/steps/settings.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {

// Stores one setting through commitLocalWrite: the first callback writes the row in the session,
// the second builds the hand-over from the same key and value. For a device-local key the second
// returns an empty StoredChanges, so the row is still written but nothing goes to the interceptor.
Task<void> LocalAppSettingRepository::set(std::string key, std::string value) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // A device's own setting stays on the device.
  const bool handedOver = !isDeviceLocalSettingKey(key);
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [key, value](DatabaseSession& session) {
        writeSetting(session, key, value);
        return true;
      },
      [key, value, handedOver](const bool&) {
        return handedOver ? StoredChanges{stored_rows::appSetting(key, value)} : StoredChanges{};
      },
      "Setting " + key, {"app_settings"});
  co_await std::move(writing);
}

}  // namespace tarvex
