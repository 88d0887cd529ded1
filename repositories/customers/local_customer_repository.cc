// SPDX-License-Identifier: MIT
#include "repositories/customers/local_customer_repository.h"

#include <utility>


namespace tarvex {

// The default discount is judged before the write, as the server judges a terminal's.
Task<CommandResult> LocalCustomerRepository::create(Customer customer) {
  // The conversion leaves both times out, and each method then sets the one it owns: the creation
  // time here, the update time in update.
  CustomersCompanion values = fieldsBesideTimes<CustomersCompanion>(customer);
  values.createdAt = customer.createdAt;
  // Has to run before values is moved into the write. As this is a coroutine, an exception from
  // the check surfaces where the caller awaits the task.
  CustomersDao::requireSoundDiscount(values);
  auto writing = localSuccessAfter(writes_.create(std::move(values)));
  co_return co_await std::move(writing);
}

Task<CommandResult> LocalCustomerRepository::update(Customer customer) {
  CustomersCompanion values = fieldsBesideTimes<CustomersCompanion>(customer);
  // The creation time stays unset so that the edit does not overwrite the stored one.
  values.updatedAt = customer.updatedAt;
  CustomersDao::requireSoundDiscount(values);
  auto writing = localSuccessAfter(writes_.update(std::move(values), "updateCustomer"));
  co_return co_await std::move(writing);
}

Task<CommandResult> LocalCustomerRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

}  // namespace tarvex
