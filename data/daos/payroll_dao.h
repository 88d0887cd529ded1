// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The payroll runs, their lines and the employees' payroll settings. Reached as `AppDatabase::payrollDao()`.
class PayrollDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
