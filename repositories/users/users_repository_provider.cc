// SPDX-License-Identifier: MIT
#include "repositories/users/users_repository_provider.h"

#include "repositories/users/local_users_repository.h"
#include "repositories/users/remote_users_repository.h"

namespace tarvex {

// Binds the local and remote users repositories to one provider; the accessor passed last names
// the DAO that the local one works on.
const RepositoryProvider<UsersRepository> usersRepositoryProvider =
    daoRepositoryProvider<UsersRepository, LocalUsersRepository, RemoteUsersRepository>(
        "usersRepositoryProvider", &AppDatabase::usersDao);

}  // namespace tarvex
