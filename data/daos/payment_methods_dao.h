// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The payment methods. Reached as `AppDatabase::paymentMethodsDao()`.
class PaymentMethodsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
