// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"

namespace tarvex {

/// @brief The base of the catalog DAOs: one table whose rows are listed whole
/// in one order, watched, read, created, updated, upserted and deleted by id.
///
/// A catalog DAO derives from `CatalogDao<ItsTable>` with its list order and
/// gives these steps the names of its rows (`getAllTaxes` is `getAllRows`);
/// whatever only one catalog does stays in that DAO. The steps are defined in
/// catalog_dao_steps.h, which only the catalog DAOs' sources include: each
/// instantiates the template for its table once (`template class
/// CatalogDao<TaxesTable>;`). Database and validation errors pass through
/// unchanged.
template <class Table>
class CatalogDao : public Dao {
 public:
  using Row = typename Table::Row;
  using Companion = typename Table::Companion;

 protected:
  /// `listOrder`: the ORDER BY of the whole-table lists ("name ASC"); empty
  /// for the table's storage order.
  CatalogDao(AppDatabase& database, std::string_view listOrder) : Dao(database), listOrder_(listOrder) {}

  /// The table's description (db().<table>()).
  Table& table() const;

  /// Every row in list order, again after each committed change of the table.
  Stream<std::vector<Row>> watchAllRows() const;
  /// Every row in list order.
  Task<std::vector<Row>> getAllRows() const;
  Task<std::optional<Row>> getRowById(std::string id) const;
  /// Inserts the row under the value set's id, else under a new one; the id.
  Task<std::string> createRow(Companion values) const;
  /// Writes the given columns over the row with the value set's id, checked
  /// as a whole row; absent columns keep their stored values. True when a row
  /// changed. @throw std::invalid_argument "<operation> needs the row's id"
  Task<bool> updateRow(Companion values, const char* operation) const;
  /// Inserts the row when its id is new, else writes it over the stored one
  /// as updateRow does; one worker job. @throw std::invalid_argument without an id
  Task<void> upsertRow(Companion values, const char* operation) const;
  /// Deletes the row with that id; the rows deleted (0 or 1).
  Task<int> deleteRowById(std::string id) const;

 private:
  std::string_view listOrder_;
};

}  // namespace tarvex
