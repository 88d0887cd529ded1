// SPDX-License-Identifier: MIT
// Live queries of customers, expenses, taxes, payroll, currencies and exchange rates.
#include "network/server/query_catalogue.h"

namespace tarvex::query_catalogue {

const std::vector<CatalogueQuery>& moneyQueries() {
  static const std::vector<CatalogueQuery> queries = {};
  return queries;
}

}  // namespace tarvex::query_catalogue
