// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/catalog_dao.h"
#include "data/tables/currencies.h"

namespace tarvex {

class DatabaseSession;

extern template class CatalogDao<CurrenciesTable>;

/// @brief The currencies. Reached as `AppDatabase::currenciesDao()`.
///
/// Nothing here rules on `is_base` or `exchange_rate`: any number of
/// currencies may be the base, and which one is belongs to the callers. A code
/// already taken fails with the database's UNIQUE error; deleting a currency
/// that exchange rates or sales still name fails with its foreign-key error.
class CurrenciesDao : public CatalogDao<CurrenciesTable> {
 public:
  explicit CurrenciesDao(AppDatabase& database) : CatalogDao(database, {}) {}

  /// All currencies, in the table's storage order.
  Stream<std::vector<Currency>> watchAllCurrencies() { return watchAllRows(); }
  Task<std::vector<Currency>> getAllCurrencies() { return getAllRows(); }
  /// getAllCurrencies' worker-side form.
  static std::vector<Currency> getAllCurrenciesOn(DatabaseSession& session);
  Task<std::optional<Currency>> getCurrencyById(std::string id) { return getRowById(std::move(id)); }
  /// The currency with exactly that code.
  Task<std::optional<Currency>> getCurrencyByCode(std::string code);

  /// Inserts the currency (its given id, else a new one); the id.
  Task<std::string> createCurrency(CurrenciesCompanion values) { return createRow(std::move(values)); }
  /// Inserts the currency unless its code or id is taken; the id when it was
  /// stored, else "" (the existing currency stays as it is).
  Task<std::string> createCurrencyIfNotExists(CurrenciesCompanion values);
  /// createCurrencyIfNotExists' worker-side form; it notes the table.
  static std::string createCurrencyIfNotExistsOn(DatabaseSession& session, CurrenciesCompanion values);
  /// Writes the given columns over the currency with the value set's id;
  /// absent columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when code or name is absent.
  Task<bool> updateCurrency(CurrenciesCompanion values) { return updateRow(std::move(values), "updateCurrency"); }
  /// Deletes the currency; the rows deleted.
  Task<int> deleteCurrency(std::string id) { return deleteRowById(std::move(id)); }

  /// Makes the currency the one base in one statement pair of the caller's
  /// transaction: it gets rate 1 and the flag, every other base loses the
  /// flag and keeps its rate. The rows it changed, as stored afterwards
  /// (the chosen one last); it notes the table.
  /// @throw std::invalid_argument when no currency has that id (nothing changed).
  static std::vector<Currency> setBaseOn(DatabaseSession& session, const std::string& id);
};

}  // namespace tarvex
