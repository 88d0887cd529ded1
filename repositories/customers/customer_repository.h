// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/customers.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The buyers a sale can be assigned to, each with an optional default
/// discount. The caller makes the id and sets the creation and update times.
class CustomerRepository {
 public:
  virtual ~CustomerRepository() = default;

  /// Stores the customer under its own id, with its creation time and no
  /// update time. The answer carries no id (the caller made it).
  virtual Task<CommandResult> create(Customer customer) = 0;
  /// Writes the customer's fields and its update time; the creation time stays.
  virtual Task<CommandResult> update(Customer customer) = 0;
  /// Deletes the customer; their sales stay, without a customer.
  virtual Task<CommandResult> deleteById(std::string id) = 0;
  /// Newest first.
  virtual Task<std::vector<Customer>> getAll() = 0;
  virtual Stream<std::vector<Customer>> watchAll() = 0;
  virtual Task<std::optional<Customer>> getCustomerById(std::string id) = 0;
};

}  // namespace tarvex
