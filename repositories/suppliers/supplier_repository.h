// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/suppliers.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The suppliers the purchases screens choose from.
class SupplierRepository {
 public:
  virtual ~SupplierRepository() = default;

  /// Every supplier, newest first.
  virtual Task<std::vector<Supplier>> getAll() = 0;
  /// Every supplier, newest first, again after every change.
  virtual Stream<std::vector<Supplier>> watchAll() = 0;

  /// Stores the supplier with every field of the record (a new id when its
  /// id is empty).
  virtual Task<CommandResult> create(Supplier supplier) = 0;
  /// Writes every field of the record over the stored supplier with its id.
  virtual Task<CommandResult> update(Supplier supplier) = 0;
  /// Deletes the supplier; purchases keep its id.
  virtual Task<CommandResult> deleteById(std::string id) = 0;
};

}  // namespace tarvex
