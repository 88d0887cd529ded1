// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/customers/customer_repository.h"
#include "repositories/frame/remote_catalogue_repository.h"

namespace tarvex {

/// The server's customers; the server audits each write it accepts.
class RemoteCustomerRepository final : public RemoteCatalogueRepository<CustomerRepository> {
 public:
  explicit RemoteCustomerRepository(RemoteRepositoryParts parts)
      : RemoteCatalogueRepository(std::move(parts), "customer") {}

  /// None when the server has no such customer.
  Task<std::optional<Customer>> getCustomerById(std::string id) override;
};

}  // namespace tarvex
