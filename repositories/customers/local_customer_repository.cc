// SPDX-License-Identifier: MIT
#include "repositories/customers/local_customer_repository.h"

#include <utility>


namespace tarvex {
namespace {

CustomersCompanion contactAndDiscount(const Customer& customer) {
  return {.id = customer.id,
          .name = customer.name,
          .phone = customer.phone,
          .email = customer.email,
          .address = customer.address,
          .notes = customer.notes,
          .defaultDiscountType = customer.defaultDiscountType,
          .defaultDiscountValue = customer.defaultDiscountValue};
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
