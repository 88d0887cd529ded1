// SPDX-License-Identifier: MIT
#include "repositories/mermas/merma_repository_provider.h"

#include "repositories/mermas/local_merma_repository.h"
#include "repositories/mermas/remote_merma_repository.h"

namespace tarvex {

// Builds the waste repository for either mode: the local one from the DAO and the sync
// interceptor, the remote one from the query manager and the command gateway.
const RepositoryProvider<MermaRepository> mermaRepositoryProvider = modeRepositoryProvider<MermaRepository>(
    "mermaRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<MermaRepository> {
      return std::make_shared<LocalMermaRepository>(watchDao(ref, &AppDatabase::mermasDao), watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<MermaRepository> {
      // A statement of its own, so the query manager is watched before the gateway; the order of
      // call arguments is not fixed.
      auto queries = ref.watch(remoteQueryManagerProvider);
      return std::make_shared<RemoteMermaRepository>(std::move(queries), ref.watch(commandGatewayProvider));
    });

}  // namespace tarvex
