// SPDX-License-Identifier: MIT
#include "repositories/returns/return_repository_provider.h"

#include "repositories/returns/local_return_repository.h"
#include "repositories/returns/remote_return_repository.h"

namespace tarvex {

// Hands out the return repository a terminal needs: the local one over the database's returns DAO,
// or the remote one in client mode.
const RepositoryProvider<ReturnRepository> returnRepositoryProvider =
    daoRepositoryProvider<ReturnRepository, LocalReturnRepository, RemoteReturnRepository>(
        "returnRepositoryProvider", &AppDatabase::returnsDao);

}  // namespace tarvex
