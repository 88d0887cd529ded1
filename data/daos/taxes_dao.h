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
#include "data/tables/taxes.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

extern template class CatalogDao<TaxesTable>;

/// @brief The taxes, with their optional validity dates. Reached as
/// `AppDatabase::taxesDao()`.
///
/// Deleting a tax clears it from its products (the reference does). Database
/// and validation errors pass through unchanged.
class TaxesDao : public CatalogDao<TaxesTable> {
 public:
  /// The lists' order: by name.
  static constexpr std::string_view kListOrder = "name ASC";

  explicit TaxesDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

  /// All taxes, by name.
  Stream<std::vector<Tax>> watchAllTaxes() { return watchAllRows(); }
  Task<std::vector<Tax>> getAllTaxes() { return getAllRows(); }
  Task<std::optional<Tax>> getTaxById(std::string id) { return getRowById(std::move(id)); }
  /// The two reads' worker-side forms.
  static std::vector<Tax> getAllTaxesOn(DatabaseSession& session);
  static std::optional<Tax> getTaxByIdOn(DatabaseSession& session, const std::string& id);

  /// The taxes in force now: active, started (or without a start date) and not
  /// ended (or without an end date), by name.
  Task<std::vector<Tax>> getActiveTaxes();
  /// As getActiveTaxes, watched. The moment is taken once, when the stream is
  /// made, and every re-run tests against that same moment.
  Stream<std::vector<Tax>> watchActiveTaxes();
  /// The taxes in force at `moment` (whole seconds), worker-side; the caller
  /// takes the moment, as getActiveTaxes takes the present one.
  static std::vector<Tax> getActiveTaxesOn(DatabaseSession& session, DateTime moment);

  /// Inserts the tax (its given id, else a new one); the id.
  Task<std::string> createTax(TaxesCompanion values) { return createRow(std::move(values)); }
  /// Writes the given columns over the tax with the value set's id; absent
  /// columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when a required column (name) is absent.
  Task<bool> updateTax(TaxesCompanion values) { return updateRow(std::move(values), "updateTax"); }
  /// Deletes the tax; the rows deleted.
  Task<int> deleteTax(std::string id) { return deleteRowById(std::move(id)); }
};

}  // namespace tarvex
