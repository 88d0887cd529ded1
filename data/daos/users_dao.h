// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The users, their permissions and areas, and signing in. Reached as `AppDatabase::usersDao()`.
class UsersDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
