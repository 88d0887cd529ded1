// SPDX-License-Identifier: MIT
#include "repositories/areas/areas_repository_provider.h"

#include "repositories/areas/local_areas_repository.h"
#include "repositories/areas/remote_areas_repository.h"

namespace tarvex {

// Builds the areas repository from its local or its remote implementation, and names the areas DAO
// as the local one's source.
const RepositoryProvider<AreasRepository> areasRepositoryProvider =
    daoRepositoryProvider<AreasRepository, LocalAreasRepository, RemoteAreasRepository>(
        "areasRepositoryProvider", &AppDatabase::areasDao);

}  // namespace tarvex
