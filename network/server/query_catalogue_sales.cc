// SPDX-License-Identifier: MIT
// Live queries of sales, sales reports and returns.
#include "network/server/query_catalogue.h"

namespace tarvex::query_catalogue {

const std::vector<CatalogueQuery>& saleQueries() {
  static const std::vector<CatalogueQuery> queries = {};
  return queries;
}

}  // namespace tarvex::query_catalogue
