// SPDX-License-Identifier: MIT
// Live queries of kitchen orders, preparation areas, carts and pre-sales.
#include "network/server/query_catalogue.h"

namespace tarvex::query_catalogue {

const std::vector<CatalogueQuery>& orderQueries() {
  static const std::vector<CatalogueQuery> queries = {};
  return queries;
}

}  // namespace tarvex::query_catalogue
