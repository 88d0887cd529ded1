// SPDX-License-Identifier: MIT
#include "repositories/customers/remote_customer_repository.h"

namespace tarvex {

// Asks the server for the rows with that id and returns the first one; an empty answer becomes
// nullopt and further rows are ignored.
Task<std::optional<Customer>> RemoteCustomerRepository::getCustomerById(std::string id) {
  auto query = queryRows("getCustomerById:customer", Json{{"id", std::move(id)}});
  std::vector<Customer> rows = co_await std::move(query);
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

}  // namespace tarvex
