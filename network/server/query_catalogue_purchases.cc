// SPDX-License-Identifier: MIT
// Live queries of purchases and suppliers.
#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "network/server/entity_serializers.h"
#include "network/server/query_catalogue.h"

namespace tarvex::query_catalogue {
namespace {

// Answers the supplier query with all suppliers as a JSON array, newest first, and offers it under
// two names through the table in purchaseQueries.
Json suppliersAll(DatabaseSession& session, const Json&) {
  Json rows = Json::array();
  for (const Supplier& row : rowsAs<Supplier>(session.select("SELECT * FROM suppliers ORDER BY created_at DESC")))
    rows.push_back(supplierToJson(row));
  return rows;
}

}  // namespace

const std::vector<CatalogueQuery>& purchaseQueries() {
  using enum EntityType;
  // Built on the first call and never destroyed before program exit, so callers may keep the
  // reference.
  static const std::vector<CatalogueQuery> queries = {
      {{"suppliers.all", "watchAll:supplier"}, suppliersAll, {supplier}},
  };
  return queries;
}

}  // namespace tarvex::query_catalogue
