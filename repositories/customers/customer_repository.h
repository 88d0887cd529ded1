// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "data/tables/customers.h"
#include "repositories/frame/catalogue_repository.h"

namespace tarvex {

/// The buyers a sale can be assigned to, each with an optional default
/// discount. The caller makes the id and sets the creation and update times.
/// A create stores the customer under its own id, with its creation time and
/// no update time, and answers no id (the caller made it); an update writes
/// the customer's fields and its update time, the creation time stays; a
/// delete leaves their sales without a customer. Lists are newest first.
class CustomerRepository : public CatalogueRepository<Customer> {
 public:
  virtual Task<std::optional<Customer>> getCustomerById(std::string id) = 0;
};

}  // namespace tarvex
