// SPDX-License-Identifier: MIT
#include "repositories/customers/local_customer_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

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
  auto write = dao_->createCustomer(std::move(values));
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncCustomer(std::move(customer), false), "Customer create");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalCustomerRepository::update(Customer customer) {
  CustomersCompanion values = contactAndDiscount(customer);
  values.updatedAt = customer.updatedAt;
  auto write = dao_->updateCustomer(std::move(values));
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncCustomer(std::move(customer), true), "Customer update");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalCustomerRepository::deleteById(std::string id) {
  auto write = dao_->deleteCustomer(id);
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncCustomerDelete(id), "Customer delete");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
