// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/tables/suppliers.h"

namespace tarvex {

/// @brief The suppliers. Purchases name their supplier by id without a
/// reference, so deleting one leaves its id in them. Reached as
/// `AppDatabase::suppliersDao()`.
class SuppliersDao : public Dao {
 public:
  using Dao::Dao;

  /// All suppliers, newest first.
  Stream<std::vector<Supplier>> watchAllSuppliers();
  Task<std::vector<Supplier>> getAllSuppliers();
  Task<std::optional<Supplier>> getSupplierById(std::string id);

  /// Inserts the supplier (its given id, else a new one); the id.
  Task<std::string> createSupplier(SuppliersCompanion values);
  /// Writes the given columns over the supplier with the value set's id;
  /// absent columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when name is absent.
  Task<bool> updateSupplier(SuppliersCompanion values);
  /// Deletes the supplier; the rows deleted.
  Task<int> deleteSupplier(std::string id);
};

}  // namespace tarvex
