// SPDX-License-Identifier: MIT
#include "repositories/settings/app_setting_repository_provider.h"

#include "repositories/settings/local_app_setting_repository.h"
#include "repositories/settings/remote_app_setting_repository.h"

namespace tarvex {

const RepositoryProvider<AppSettingRepository> appSettingRepositoryProvider =
    modeRepositoryProvider<AppSettingRepository>(
        "appSettingRepositoryProvider",
        [](Ref& ref) {
          return std::make_shared<LocalAppSettingRepository>(watchDao(ref, &AppDatabase::appSettingsDao),
                                                             watchSyncInterceptor(ref));
        },
        [](Ref& ref) {
          // The query manager and the gateway for the shop's settings; this
          // device's own table for the keys of its own set-up.
          auto queries = ref.watch(remoteQueryManagerProvider);
          auto gateway = ref.watch(commandGatewayProvider);
          return std::make_shared<RemoteAppSettingRepository>(std::move(queries), std::move(gateway),
                                                              watchDao(ref, &AppDatabase::appSettingsDao));
        });

}  // namespace tarvex
