// SPDX-License-Identifier: MIT
#include "repositories/customers/local_customer_repository.h"

#include <utility>


namespace tarvex {
namespace {

CustomersCompanion contactAndDiscount(const Customer& customer) {
  CustomersCompanion values = CustomersCompanion::of(customer);
  values.createdAt = {};
  values.updatedAt = {};
  return values;
}

}  // namespace

Task<CommandResult> LocalCustomerRepository::create(Customer customer) {
  CustomersCompanion values = contactAndDiscount(customer);
  values.createdAt = customer.createdAt;
  return localSuccessAfter(writes_.create(std::move(values)));
}

Task<CommandResult> LocalCustomerRepository::update(Customer customer) {
  CustomersCompanion values = contactAndDiscount(customer);
  values.updatedAt = customer.updatedAt;
  return localSuccessAfter(writes_.update(std::move(values), "updateCustomer"));
}

Task<CommandResult> LocalCustomerRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

}  // namespace tarvex
