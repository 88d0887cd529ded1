// SPDX-License-Identifier: MIT
#include "data/daos/customers_dao.h"

#include <utility>

#include "core/utils/text_normalizer.h"
#include "data/daos/catalog_dao_steps.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/daos/whole_table_reads.h"
#include "data/validation/number_rules.h"

namespace tarvex {

// Supplies the customer reads that run on a database session, the discount check and the name
// search. The lists share kListOrder, so they agree on order. The search runs as a job and turns
// its rows into customers once they arrive.
template class CatalogDao<CustomersTable>;

std::vector<Customer> CustomersDao::getAllCustomersOn(DatabaseSession& session) {
  return allRowsOn<Customer>(session, customersTableInfo(), kListOrder);
}

std::optional<Customer> CustomersDao::getCustomerByIdOn(DatabaseSession& session, const std::string& id) {
  return rowByIdOn<Customer>(session, customersTableInfo(), id);
}

void CustomersDao::requireSoundDiscount(const CustomersCompanion& values) {
  if (!values.defaultDiscountValue.present()) return;
  // The type picks the rule: 120 is refused as a percentage but can stand as an amount.
  const bool percentage = values.defaultDiscountType.present() && values.defaultDiscountType.value() == "percentage";
  requireDiscountValue(values.defaultDiscountValue.value(), percentage);
}

Task<std::vector<Customer>> CustomersDao::filterByName(std::string text) {
  // The pattern matches anywhere in the name, so "Ana" finds "Mariana".
  auto read = db().customers().selectWhere("lower(name) LIKE ? ESCAPE '\\'",
                                           {containsPattern(TextNormalizer::lowerCase(text))}, std::string(kListOrder));
  co_return rowsAs<Customer>(co_await std::move(read));
}

}  // namespace tarvex
