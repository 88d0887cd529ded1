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
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.create(std::move(values),
                                [interceptor](const Customer& stored) { return interceptor->syncCustomer(stored, false); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalCustomerRepository::update(Customer customer) {
  CustomersCompanion values = contactAndDiscount(customer);
  values.updatedAt = customer.updatedAt;
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.update(std::move(values), "updateCustomer",
                                [interceptor](const Customer& stored) { return interceptor->syncCustomer(stored, true); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalCustomerRepository::deleteById(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.remove(id, [interceptor, id] { return interceptor->syncCustomerDelete(id); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
