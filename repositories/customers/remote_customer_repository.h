// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/customers/customer_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's customers; the server audits each write it accepts.
class RemoteCustomerRepository final : public CustomerRepository, private BaseRemoteRepository<Customer> {
 public:
  explicit RemoteCustomerRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "customer") {}

  Task<CommandResult> create(Customer customer) override { return BaseRemoteRepository::create(std::move(customer)); }
  Task<CommandResult> update(Customer customer) override { return BaseRemoteRepository::update(std::move(customer)); }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }
  Task<std::vector<Customer>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Customer>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  /// None when the server has no such customer.
  Task<std::optional<Customer>> getCustomerById(std::string id) override;
};

}  // namespace tarvex
