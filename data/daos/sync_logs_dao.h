// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The change log the sync server appends to. Reached as `AppDatabase::syncLogsDao()`.
class SyncLogsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
