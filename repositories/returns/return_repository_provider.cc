// SPDX-License-Identifier: MIT
#include "repositories/returns/return_repository_provider.h"

#include "repositories/returns/local_return_repository.h"
#include "repositories/returns/remote_return_repository.h"

namespace tarvex {

const RepositoryProvider<ReturnRepository> returnRepositoryProvider = modeRepositoryProvider<ReturnRepository>(
    "returnRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<ReturnRepository> {
      return std::make_shared<LocalReturnRepository>(watchDao(ref, &AppDatabase::returnsDao),
                                                     watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<ReturnRepository> {
      return std::make_shared<RemoteReturnRepository>(watchRemoteParts(ref));
    });

}  // namespace tarvex
