// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/users/users_repository.h"

namespace tarvex {

// Declares the shared provider through which callers reach a UsersRepository, defined once in the
// .cc file.
extern const RepositoryProvider<UsersRepository> usersRepositoryProvider;

}  // namespace tarvex
