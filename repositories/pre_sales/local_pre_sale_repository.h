// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/pre_sales_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/pre_sales/pre_sale_repository.h"

namespace tarvex {

/// The pre-sales on this device's own database: a new one is one job with
/// its stored row for the journal, the rest one data-access call each.
class LocalPreSaleRepository final : public PreSaleRepository {
 public:
  LocalPreSaleRepository(std::shared_ptr<PreSalesDao> preSales, std::shared_ptr<SyncInterceptor> interceptor)
      : preSales_(std::move(preSales)), interceptor_(std::move(interceptor)) {}

  Task<std::string> createPreSale(std::optional<std::string> cartInstanceId) override;
  Task<std::optional<PreSale>> getByCartInstanceId(std::string cartInstanceId) override;
  Task<std::optional<PreSale>> getById(std::string id) override;
  Task<void> resetToActive(std::string id) override;

 private:
  std::shared_ptr<PreSalesDao> preSales_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
