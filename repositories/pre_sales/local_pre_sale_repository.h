// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/pre_sales_dao.h"
#include "repositories/pre_sales/pre_sale_repository.h"

namespace tarvex {

/// The pre-sales on this device's own database, one data-access call each.
class LocalPreSaleRepository final : public PreSaleRepository {
 public:
  explicit LocalPreSaleRepository(std::shared_ptr<PreSalesDao> preSales) : preSales_(std::move(preSales)) {}

  Task<std::string> createPreSale(std::optional<std::string> cartInstanceId) override;
  Task<std::optional<PreSale>> getByCartInstanceId(std::string cartInstanceId) override;
  Task<std::optional<PreSale>> getById(std::string id) override;
  Task<void> resetToActive(std::string id) override;

 private:
  std::shared_ptr<PreSalesDao> preSales_;
};

}  // namespace tarvex
