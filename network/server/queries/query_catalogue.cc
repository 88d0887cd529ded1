// SPDX-License-Identifier: MIT
#include "network/server/queries/query_catalogue.h"

#include <stdexcept>
#include <unordered_map>

#include "core/errors/unsupported_operation.h"
#include "network/server/queries/query_generic.h"

namespace tarvex {
namespace query_catalogue {
namespace {

using Index = std::unordered_map<std::string_view, const CatalogueQuery*>;

// Maps each name, synonyms included, to its row. The index holds pointers into the area lists, so
// those lists must outlive it and never change once built; they are function-local statics for
// that reason.
Index buildIndex() {
  Index index;
  for (const auto* area : allAreas()) {
    for (const CatalogueQuery& query : *area) {
      for (std::string_view name : query.names) {
        // emplace leaves an existing name in place and reports false, so a name used by two rows,
        // even in different areas, throws here at the first lookup.
        if (!index.emplace(name, &query).second)
          throw std::logic_error("Query type listed twice: " + std::string(name));
      }
    }
  }
  return index;
}

}  // namespace

const std::vector<const std::vector<CatalogueQuery>*>& allAreas() {
  static const std::vector<const std::vector<CatalogueQuery>*> areas = {
      &genericQueries(), &productQueries(), &stockQueries(), &purchaseQueries(), &saleQueries(),
      &orderQueries(),   &moneyQueries(),   &adminQueries()};
  return areas;
}

const CatalogueQuery* find(std::string_view queryType) {
  static const Index index = buildIndex();
  auto found = index.find(queryType);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace query_catalogue

const std::vector<EntityType>& queryDependencies(std::string_view queryType) {
  // A static empty list, so that the returned reference stays valid for unknown types too.
  static const std::vector<EntityType> none;
  const CatalogueQuery* query = query_catalogue::find(queryType);
  return query ? query->rerunOn : none;
}

Json executeQueryDirect(DatabaseSession& session, const std::string& queryType, const Json& params, DateTime now) {
  // The generic queries win over a catalogue row of the same name.
  if (std::optional<Json> rows = tryGenericQuery(session, queryType, params)) return std::move(*rows);
  const CatalogueQuery* query = query_catalogue::find(queryType);
  if (query != nullptr && query->read != nullptr) return query->read(session, params);
  if (query != nullptr && query->timedRead != nullptr) return query->timedRead(session, params, now);
  // Also reached by a row with neither read that the generic queries did not answer.
  throw UnsupportedOperation("Unknown queryType: " + queryType);
}

}  // namespace tarvex
