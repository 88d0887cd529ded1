// SPDX-License-Identifier: MIT
#include "repositories/pre_sales/local_pre_sale_repository.h"

#include <utility>

namespace tarvex {

Task<std::string> LocalPreSaleRepository::createPreSale(std::optional<std::string> cartInstanceId) {
  return preSales_->createPreSale(std::move(cartInstanceId));
}

Task<std::optional<PreSale>> LocalPreSaleRepository::getByCartInstanceId(std::string cartInstanceId) {
  return preSales_->getPreSaleByCartInstanceId(std::move(cartInstanceId));
}

Task<std::optional<PreSale>> LocalPreSaleRepository::getById(std::string id) {
  return preSales_->getPreSaleById(std::move(id));
}

Task<void> LocalPreSaleRepository::resetToActive(std::string id) { return preSales_->resetToActive(std::move(id)); }

}  // namespace tarvex
