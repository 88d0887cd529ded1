// SPDX-License-Identifier: MIT
#include "repositories/settings/app_setting_repository_provider.h"

#include "repositories/settings/local_app_setting_repository.h"

namespace tarvex {

const RepositoryProvider<AppSettingRepository> appSettingRepositoryProvider =
    modeRepositoryProvider<AppSettingRepository>(
        "appSettingRepositoryProvider",
        [](Ref& ref) {
          return std::make_shared<LocalAppSettingRepository>(watchDao(ref, &AppDatabase::appSettingsDao),
                                                             watchSyncInterceptor(ref));
        },
        remoteRepositoryNotBuilt<AppSettingRepository>);

}  // namespace tarvex
