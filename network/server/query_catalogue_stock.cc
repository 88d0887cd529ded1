// SPDX-License-Identifier: MIT
// Live queries of stock movements and waste records.
#include "network/server/query_catalogue.h"

namespace tarvex::query_catalogue {

const std::vector<CatalogueQuery>& stockQueries() {
  static const std::vector<CatalogueQuery> queries = {};
  return queries;
}

}  // namespace tarvex::query_catalogue
