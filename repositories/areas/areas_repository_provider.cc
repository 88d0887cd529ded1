// SPDX-License-Identifier: MIT
#include "repositories/areas/areas_repository_provider.h"

#include "repositories/areas/local_areas_repository.h"
#include "repositories/areas/remote_areas_repository.h"

namespace tarvex {

const RepositoryProvider<AreasRepository> areasRepositoryProvider = modeRepositoryProvider<AreasRepository>(
    "areasRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalAreasRepository>(watchDao(ref, &AppDatabase::areasDao), watchSyncInterceptor(ref));
    },
    [](Ref& ref) { return std::make_shared<RemoteAreasRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
