// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The audit log. Reached as `AppDatabase::auditLogsDao()`.
class AuditLogsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
