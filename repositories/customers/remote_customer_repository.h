// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/customers/customer_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's customers; each accepted write is audited under the name.
class RemoteCustomerRepository final : public CustomerRepository, private BaseRemoteRepository<Customer> {
 public:
  explicit RemoteCustomerRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "customer") {}

  Task<CommandResult> create(Customer customer) override {
    std::string id = customer.id, name = customer.name;
    return audited(BaseRemoteRepository::create(std::move(customer)), AuditAction::create, std::move(id), std::move(name));
  }
  Task<CommandResult> update(Customer customer) override {
    std::string id = customer.id, name = customer.name;
    return audited(BaseRemoteRepository::update(std::move(customer)), AuditAction::update, std::move(id), std::move(name));
  }
  Task<CommandResult> deleteById(std::string id) override { return audited(remove(id), AuditAction::delete_, id); }
  Task<std::vector<Customer>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Customer>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  /// None when the server has no such customer.
  Task<std::optional<Customer>> getCustomerById(std::string id) override;
};

}  // namespace tarvex
