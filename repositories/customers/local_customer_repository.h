// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/customers_dao.h"
#include "network/sync/sync_interceptor.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/customers/customer_repository.h"

namespace tarvex {

// Keeps the customers in this device's database. Reads are passed to the DAO as they are, while
// create, update and delete go through writes_, which holds the interceptor and the "customer" row
// mapping used to hand changes over.
class LocalCustomerRepository final : public CustomerRepository {
 public:
  LocalCustomerRepository(std::shared_ptr<CustomersDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<CommandResult> create(Customer customer) override;
  Task<CommandResult> update(Customer customer) override;
  Task<CommandResult> deleteById(std::string id) override;
  Task<std::vector<Customer>> getAll() override { return dao_->getAllCustomers(); }
  Stream<std::vector<Customer>> watchAll() override { return dao_->watchAllCustomers(); }
  Task<std::optional<Customer>> getCustomerById(std::string id) override {
    return dao_->getCustomerById(std::move(id));
  }

 private:
  std::shared_ptr<CustomersDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  // Must stay declared after dao_ and interceptor_: members are initialised in declaration order,
  // and this one dereferences dao_, which therefore must not be null.
  SyncedTableWrites<CustomersTable> writes_{dao_->attachedDatabase(), interceptor_, "Customer",
                                            {&stored_rows::of, "customer"}};
};

}  // namespace tarvex
