// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/async/task.h"
#include "data/tables/pre_sales.h"

namespace tarvex {

/// The pre-sales: the open order each cart stands for until it is paid.
/// Nothing here hands a change to the write interceptor; the callers do.
class PreSaleRepository {
 public:
  virtual ~PreSaleRepository() = default;

  /// The id of the cart's active pre-sale: its newest one, else a new one.
  virtual Task<std::string> createPreSale(std::optional<std::string> cartInstanceId) = 0;
  /// The cart's newest active pre-sale.
  virtual Task<std::optional<PreSale>> getByCartInstanceId(std::string cartInstanceId) = 0;
  virtual Task<std::optional<PreSale>> getById(std::string id) = 0;
  /// Back to active, without its sale, whatever its status; an unknown id changes nothing.
  virtual Task<void> resetToActive(std::string id) = 0;
};

}  // namespace tarvex
