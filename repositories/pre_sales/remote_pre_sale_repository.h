// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/pre_sales/pre_sale_repository.h"

namespace tarvex {

/// The pre-sales of a client terminal, held by the server: its custom actions
/// "createPreSale" and "resetToActive" on "preSale", its queries
/// "getByCartInstanceId:preSale" and "getById:preSale". A refused write raises
/// a std::runtime_error with the server's message.
class RemotePreSaleRepository final : public PreSaleRepository, private BaseRemoteRepository<PreSale> {
 public:
  explicit RemotePreSaleRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "preSale") {}

  /// The result's entity id; "" when a successful result has none.
  Task<std::string> createPreSale(std::optional<std::string> cartInstanceId) override;
  Task<std::optional<PreSale>> getByCartInstanceId(std::string cartInstanceId) override;
  Task<std::optional<PreSale>> getById(std::string id) override { return BaseRemoteRepository::getById(std::move(id)); }
  Task<void> resetToActive(std::string id) override;
};

}  // namespace tarvex
