// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/catalog_dao.h"
#include "data/tables/payment_methods.h"

namespace tarvex {

extern template class CatalogDao<PaymentMethodsTable>;

/// @brief The payment methods the checkout offers: the four built-in ones
/// ("Efectivo", "Tarjeta", "Transferencia", "Cuenta casa", stored in Spanish in
/// every language), created again whenever their label is missing, and those
/// a business adds. Reached as `AppDatabase::paymentMethodsDao()`.
///
/// Lists come by `sort_order` ascending; equal sort orders come in no defined
/// order. Sales name their method by id without a foreign key: deleting a
/// method leaves its sales as they are. Database and validation errors pass
/// through unchanged.
///
/// `seedDefaults` and `deduplicateByLabel` run the worker-side steps of
/// data/daos/steps/payment_method_defaults.h, which the open-time maintenance
/// runs inside the opening sequence.
class PaymentMethodsDao : public CatalogDao<PaymentMethodsTable> {
 public:
  explicit PaymentMethodsDao(AppDatabase& database) : CatalogDao(database, "sort_order") {}

  Stream<std::vector<PaymentMethod>> watchAllPaymentMethods() { return watchAllRows(); }
  /// The methods with `active` true.
  Stream<std::vector<PaymentMethod>> watchActivePaymentMethods();
  Task<std::vector<PaymentMethod>> getAllPaymentMethods() { return getAllRows(); }
  Task<std::optional<PaymentMethod>> getPaymentMethodById(std::string id) { return getRowById(std::move(id)); }

  /// Inserts the method (its given id, else a new one); the id.
  Task<std::string> createPaymentMethod(PaymentMethodsCompanion values) { return createRow(std::move(values)); }
  /// Writes the given columns of the method with the value set's id; absent
  /// columns keep their stored values (the dates, which the screens' model
  /// leaves out: a restamped created_at would change which duplicate a merge
  /// keeps). Validated as an insert (a missing label fails). True when a row
  /// changed. @throw std::invalid_argument without an id
  Task<bool> updatePaymentMethod(PaymentMethodsCompanion values) {
    return updateRow(std::move(values), "updatePaymentMethod");
  }
  /// The rows deleted (0 or 1).
  Task<int> deletePaymentMethod(std::string id) { return deleteRowById(std::move(id)); }
  /// Stores another terminal's method in one statement: inserted, or on a key
  /// conflict the existing row takes the given columns. The row's row id.
  /// @throw std::invalid_argument without an id
  Task<std::int64_t> upsertPaymentMethod(PaymentMethodsCompanion values);
  /// upsertPaymentMethod's worker-side form; it notes the table.
  static std::int64_t upsertPaymentMethodOn(DatabaseSession& session, const PaymentMethodsCompanion& values);

  /// Inserts each built-in method whose exact label (case and accents count)
  /// no row has, active or not; rows with a built-in label are never changed.
  /// Not a transaction: rows already inserted stay when a later insert fails.
  Task<void> seedDefaults();
  /// Merges methods that share an exact label: keeps the one with the lowest
  /// sort order (then the earliest `created_at`, then the first stored), points
  /// the others' sales at it and deletes the others. Not a transaction. The
  /// sales update notifies no watcher of sales.
  Task<void> deduplicateByLabel();
};

}  // namespace tarvex
