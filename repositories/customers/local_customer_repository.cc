// SPDX-License-Identifier: MIT
#include "repositories/customers/local_customer_repository.h"

#include <utility>


namespace tarvex {

Task<CommandResult> LocalCustomerRepository::create(Customer customer) {
  CustomersCompanion values = fieldsBesideTimes<CustomersCompanion>(customer);
  values.createdAt = customer.createdAt;
  return localSuccessAfter(writes_.create(std::move(values)));
}

Task<CommandResult> LocalCustomerRepository::update(Customer customer) {
  CustomersCompanion values = fieldsBesideTimes<CustomersCompanion>(customer);
  values.updatedAt = customer.updatedAt;
  return localSuccessAfter(writes_.update(std::move(values), "updateCustomer"));
}

Task<CommandResult> LocalCustomerRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

}  // namespace tarvex
