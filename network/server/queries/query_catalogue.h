// SPDX-License-Identifier: MIT
#pragma once
// The live queries the server answers: each query type (with its synonyms),
// the worker-side read that makes its rows, and the entity types whose
// changes re-run it. The queries of an area are one list in
// query_catalogue_<area>.cc; adding a query is one row there (and its read,
// a function in the same file). The generic getById:/getByCode:/
// filterByName: families are answered first (query_generic.cc).
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// A query's read: worker-side, over the request's parameter object (read
/// with query_params.h), giving the rows as a JSON array. Outside any
/// transaction: several statements may see commits between them.
using QueryRead = Json (*)(DatabaseSession& session, const Json& params);
/// A read whose rows depend on the time of the read (what is in force now):
/// given the server's time of the evaluation as well.
using TimedQueryRead = Json (*)(DatabaseSession& session, const Json& params, DateTime now);

struct CatalogueQuery {
  std::vector<std::string_view> names;  // the query type and its synonyms, exact
  QueryRead read;                       // null: the timed read, or else the generic queries
  std::vector<EntityType> rerunOn;
  TimedQueryRead timedRead = nullptr;
};

/// The parameter the query service sets for a session that may not see pay
/// (and takes from no request): the audit log's reads leave the entries about
/// pay out before their limits, so that a page stays a whole page.
inline constexpr std::string_view kWithoutPayrollParam = "withoutPayroll";

/// The entity types whose changes re-run the query type and drop its cached
/// results; empty for a type no row names (such a query is never re-run).
const std::vector<EntityType>& queryDependencies(std::string_view queryType);

/// One evaluation on the worker at the server's time `now`: the generic
/// queries first, then the catalogue. @throw UnsupportedOperation "Unknown
/// queryType: x" when neither knows the name; the read's own errors pass through.
Json executeQueryDirect(DatabaseSession& session, const std::string& queryType, const Json& params, DateTime now);

namespace query_catalogue {

// The lists of the areas, each in its own file.
const std::vector<CatalogueQuery>& genericQueries();
const std::vector<CatalogueQuery>& productQueries();   // products, ingredients, recipes, categories
const std::vector<CatalogueQuery>& stockQueries();     // stock movements and waste records
const std::vector<CatalogueQuery>& purchaseQueries();  // purchases and suppliers
const std::vector<CatalogueQuery>& saleQueries();      // sales, reports and returns
const std::vector<CatalogueQuery>& orderQueries();     // kitchen orders, areas, carts and pre-sales
const std::vector<CatalogueQuery>& moneyQueries();     // customers, expenses, taxes, payroll, currencies
const std::vector<CatalogueQuery>& adminQueries();     // working turns, audit log, settings and users

/// Every area's list, in one order: for the index and for tests that walk
/// the whole catalogue.
const std::vector<const std::vector<CatalogueQuery>*>& allAreas();

/// The row naming the query type, or null.
const CatalogueQuery* find(std::string_view queryType);

}  // namespace query_catalogue
}  // namespace tarvex
