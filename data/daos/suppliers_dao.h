// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/catalog_dao.h"
#include "data/tables/suppliers.h"

namespace tarvex {

extern template class CatalogDao<SuppliersTable>;

/// @brief The suppliers. Purchases name their supplier by id without a
/// reference, so deleting one leaves its id in them. Reached as
/// `AppDatabase::suppliersDao()`.
class SuppliersDao : public CatalogDao<SuppliersTable> {
 public:
  explicit SuppliersDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

  /// All suppliers, newest first.
  Stream<std::vector<Supplier>> watchAllSuppliers() { return watchAllRows(); }
  Task<std::vector<Supplier>> getAllSuppliers() { return getAllRows(); }
  /// getAllSuppliers' worker-side form, for a job that reads among statements
  /// of its own (the sync server's live queries).
  static std::vector<Supplier> getAllSuppliersOn(DatabaseSession& session);
  Task<std::optional<Supplier>> getSupplierById(std::string id) { return getRowById(std::move(id)); }

  /// Inserts the supplier (its given id, else a new one); the id.
  Task<std::string> createSupplier(SuppliersCompanion values) { return createRow(std::move(values)); }
  /// Writes the given columns over the supplier with the value set's id;
  /// absent columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when name is absent.
  Task<bool> updateSupplier(SuppliersCompanion values) { return updateRow(std::move(values), "updateSupplier"); }
  /// Deletes the supplier; the rows deleted.
  Task<int> deleteSupplier(std::string id) { return deleteRowById(std::move(id)); }

 private:
  static constexpr std::string_view kListOrder = "created_at DESC";
};

}  // namespace tarvex
