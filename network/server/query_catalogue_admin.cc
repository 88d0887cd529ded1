// SPDX-License-Identifier: MIT
// Live queries of working turns, the audit log, settings and users.
#include "network/server/query_catalogue.h"

namespace tarvex::query_catalogue {

const std::vector<CatalogueQuery>& adminQueries() {
  static const std::vector<CatalogueQuery> queries = {};
  return queries;
}

}  // namespace tarvex::query_catalogue
