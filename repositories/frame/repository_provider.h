// SPDX-License-Identifier: MIT
#pragma once

// The provider of a business area's repository: the remote implementation
// in client mode, the local one in local and server mode. It watches the
// operation mode and whatever its builds watch, so a change of any of them
// re-creates the repository (a new object, also between local and server
// mode) and everything that watches it. Kept for the life of the process.
//
//   const RepositoryProvider<TaxRepository> taxRepositoryProvider = modeRepositoryProvider<TaxRepository>(
//       "taxRepositoryProvider",
//       [](Ref& ref) {
//         return std::make_shared<LocalTaxRepository>(watchDao(ref, &AppDatabase::taxesDao),
//                                                     watchSyncInterceptor(ref));
//       },
//       [](Ref& ref) { return std::make_shared<RemoteTaxRepository>(watchRemoteParts(ref)); });

#include <functional>
#include <memory>

#include "core/providers/provider.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/providers/command_gateway_provider.h"
#include "network/providers/remote_image_providers.h"
#include "network/providers/remote_query_provider.h"
#include "network/sync/sync_interceptor.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

template <class Interface>
using RepositoryProvider = Provider<std::shared_ptr<Interface>>;

template <class Interface>
using RepositoryBuild = std::function<std::shared_ptr<Interface>(Ref&)>;

template <class Interface>
RepositoryProvider<Interface> modeRepositoryProvider(const char* name, RepositoryBuild<Interface> buildLocal,
                                                     RepositoryBuild<Interface> buildRemote) {
  return RepositoryProvider<Interface>(
      [buildLocal = std::move(buildLocal), buildRemote = std::move(buildRemote)](Ref& ref) {
        if (ref.watch(syncModeProvider) == SyncOperationMode::client) return buildRemote(ref);
        return buildLocal(ref);
      },
      {.name = name});
}

/// The database's data-access object, watched through the database provider;
/// it shares ownership with the database.
template <class D>
std::shared_ptr<D> watchDao(Ref& ref, D& (AppDatabase::*getter)()) {
  std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
  return std::shared_ptr<D>(database, &((*database).*getter)());
}

inline std::shared_ptr<SyncInterceptor> watchSyncInterceptor(Ref& ref) { return ref.watch(syncInterceptorProvider); }

/// What a client-mode repository is built with, watched in this order: the
/// query manager (which fails while no client exists, so a read in client
/// mode fails with that error, never silently), the command gateway (which
/// changes as the connection comes up or goes down) and the image index.
inline RemoteRepositoryParts watchRemoteParts(Ref& ref) {
  RemoteRepositoryParts parts;
  parts.queries = ref.watch(remoteQueryManagerProvider);
  parts.gateway = ref.watch(commandGatewayProvider);
  parts.images = ref.watch(remoteImageIndexProvider);
  return parts;
}

/// The query manager of a client-mode repository that only reads. The
/// command gateway is watched too, though not used, so that this repository
/// is re-created with every other one when the connection comes up or goes down.
inline std::shared_ptr<RemoteQueryManager> watchQueriesAndGateway(Ref& ref) {
  std::shared_ptr<RemoteQueryManager> queries = ref.watch(remoteQueryManagerProvider);
  ref.watch(commandGatewayProvider);
  return queries;
}

/// The usual wiring: the local repository over its DAO and the interceptor,
/// the remote one over watchRemoteParts.
template <class Interface, class Local, class Remote, class D>
RepositoryProvider<Interface> daoRepositoryProvider(const char* name, D& (AppDatabase::*dao)()) {
  return modeRepositoryProvider<Interface>(
      name,
      [dao](Ref& ref) -> std::shared_ptr<Interface> {
        return std::make_shared<Local>(watchDao(ref, dao), watchSyncInterceptor(ref));
      },
      [](Ref& ref) -> std::shared_ptr<Interface> { return std::make_shared<Remote>(watchRemoteParts(ref)); });
}

/// The wiring of a repository that only reads: the local one over its DAO
/// alone, the remote one over watchQueriesAndGateway.
template <class Interface, class Local, class Remote, class D>
RepositoryProvider<Interface> readOnlyRepositoryProvider(const char* name, D& (AppDatabase::*dao)()) {
  return modeRepositoryProvider<Interface>(
      name, [dao](Ref& ref) -> std::shared_ptr<Interface> { return std::make_shared<Local>(watchDao(ref, dao)); },
      [](Ref& ref) -> std::shared_ptr<Interface> { return std::make_shared<Remote>(watchQueriesAndGateway(ref)); });
}

}  // namespace tarvex
