// SPDX-License-Identifier: MIT
#include "repositories/users/users_repository_provider.h"

#include "repositories/users/local_users_repository.h"
#include "repositories/users/remote_users_repository.h"

namespace tarvex {

const RepositoryProvider<UsersRepository> usersRepositoryProvider = modeRepositoryProvider<UsersRepository>(
    "usersRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalUsersRepository>(watchDao(ref, &AppDatabase::usersDao), watchSyncInterceptor(ref));
    },
    [](Ref& ref) { return std::make_shared<RemoteUsersRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
