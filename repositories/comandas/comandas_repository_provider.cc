// SPDX-License-Identifier: MIT
#include "repositories/comandas/comandas_repository_provider.h"

#include "data/daos/comandas_dao.h"
#include "repositories/comandas/local_comandas_repository.h"
#include "repositories/comandas/remote_comandas_repository.h"

namespace tarvex {

// Builds the provider through daoRepositoryProvider from the local and remote implementations,
// with the AppDatabase member that yields the DAO; the string is its own variable name.
const RepositoryProvider<ComandasRepository> comandasRepositoryProvider =
    daoRepositoryProvider<ComandasRepository, LocalComandasRepository, RemoteComandasRepository>(
        "comandasRepositoryProvider", &AppDatabase::comandasDao);

}  // namespace tarvex
