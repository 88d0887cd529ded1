// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The waste records. Reached as `AppDatabase::mermasDao()`.
class MermasDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
