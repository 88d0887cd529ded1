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
#include "data/tables/customers.h"

namespace tarvex {

class DatabaseSession;

extern template class CatalogDao<CustomersTable>;

/// @brief The customers. Deleting one leaves their sales without a customer
/// (the reference does). Reached as `AppDatabase::customersDao()`.
class CustomersDao : public CatalogDao<CustomersTable> {
 public:
  /// The lists' order: newest first.
  static constexpr std::string_view kListOrder = "created_at DESC";

  explicit CustomersDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

  /// All customers, newest first.
  Stream<std::vector<Customer>> watchAllCustomers() { return watchAllRows(); }
  Task<std::vector<Customer>> getAllCustomers() { return getAllRows(); }
  Task<std::optional<Customer>> getCustomerById(std::string id) { return getRowById(std::move(id)); }
  /// The two reads' worker-side forms.
  static std::vector<Customer> getAllCustomersOn(DatabaseSession& session);
  static std::optional<Customer> getCustomerByIdOn(DatabaseSession& session, const std::string& id);
  /// Customers whose name contains the text, newest first. The text is
  /// lower-cased here and the name by the database, which lowers only ASCII
  /// letters; "%" and "_" in the text are only themselves.
  Task<std::vector<Customer>> filterByName(std::string text);

  /// Inserts the customer (its given id, else a new one); the id.
  Task<std::string> createCustomer(CustomersCompanion values) { return createRow(std::move(values)); }
  /// Writes the given columns over the customer with the value set's id;
  /// absent columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when name is absent.
  Task<bool> updateCustomer(CustomersCompanion values) { return updateRow(std::move(values), "updateCustomer"); }
  /// Deletes the customer; the rows deleted.
  Task<int> deleteCustomer(std::string id) { return deleteRowById(std::move(id)); }

  /// The default discount a write gives, which the till applies to the
  /// customer's carts: finite and not below 0, a percentage at most 100
  /// (number_rules). @throw Refusal discountNotValid or discountAboveHundredPercent.
  static void requireSoundDiscount(const CustomersCompanion& values);
};

}  // namespace tarvex
