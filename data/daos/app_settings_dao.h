// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The settings, by key. Reached as `AppDatabase::appSettingsDao()`.
class AppSettingsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
