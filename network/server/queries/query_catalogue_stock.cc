// SPDX-License-Identifier: MIT
// Live queries of stock movements and waste records.
#include <string>

#include "data/daos/mermas_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/enums/enum_support.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"

namespace tarvex::query_catalogue {
namespace {

// Answers the live queries on stock movements and waste records: a handler reads its filters from
// the parameter object, runs one DAO read on the session it is given and turns the result into a
// JSON list. The handlers sit in the unnamed namespace and are reached through the table in
// stockQueries(), which ties query names to a handler and an entity type. They keep no state
// between calls, and a date that cannot be read throws before the DAO is called.
Json movementsAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(StockMovementsDao::getAllMovementsOn(session), wireOf<StockMovement>);
}

Json movementsFiltered(DatabaseSession& session, const Json& params) {
  // An absent date or type leaves its field empty. A movementType text for which the parser throws
  // also ends as an empty field, so an unknown type does not fail the query as an unreadable date
  // does.
  const StockMovementFilter filter{
      .startDate = query_params::date(params, "startDate"),
      .endDate = query_params::date(params, "endDate"),
      .movementType = query_params::enumeration<MovementType>(params, "movementType", movementTypeFromDbValue)};
  return query_rows::listOf(StockMovementsDao::watchAllMovementsOn(session, filter), wireOf<StockMovement>);
}

Json mermasAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(MermasDao::getAllMermasOn(session), wireOf<Merma>);
}

Json mermasFiltered(DatabaseSession& session, const Json& params) {
  // searchQuery has no empty state of its own here: absent, null and "" all reach the DAO as the
  // empty text.
  const MermaFilter filter{
      .startDate = query_params::date(params, "startDate"),
      .endDate = query_params::date(params, "endDate"),
      .reason = query_params::enumeration<MermaReason>(params, "reason", mermaReasonFromDbValue),
      .entityType = query_params::enumeration<StockEntityType>(params, "entityType", stockEntityTypeFromDbValue),
      .searchQuery = query_params::optionalText(params, "searchQuery").value_or(std::string())};
  return query_rows::listOf(MermasDao::watchAllMermasOn(session, filter), wireOf<Merma>);
}

Json mermasByDay(DatabaseSession& session, const Json& params) {
  const auto days = MermasDao::watchMermasByDayOn(session, query_params::date(params, "startDate"),
                                                  query_params::date(params, "endDate"));
  // These rows carry no "id", so computeDelta passes over them; a changed total shows only in the
  // text comparison of needsFullUpdate.
  return query_rows::listOf(days, [](const MermaDayTotal& day) {
    return Json{{"date", query_rows::dateText(day.date)}, {"total", day.total}};
  });
}

Json mermasByReason(DatabaseSession& session, const Json& params) {
  const auto reasons = MermasDao::watchMermasByReasonOn(session, query_params::date(params, "startDate"),
                                                        query_params::date(params, "endDate"));
  return query_rows::listOf(reasons, [](const MermaReasonTotal& reason) {
    return Json{{"reason", std::string(enumName(reason.reason))}, {"total", reason.total}, {"count", reason.count}};
  });
}

}  // namespace

const std::vector<CatalogueQuery>& stockQueries() {
  using enum EntityType;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. Names in one entry share its handler.
  static const std::vector<CatalogueQuery> queries = {
      {{"stockMovements.all", "watchAll:stockMovement"}, movementsAll, {stockMovement}},
      {{"watchAllMovements:stockMovement"}, movementsFiltered, {stockMovement}},
      {{"mermas.all", "watchAll:merma"}, mermasAll, {merma}},
      {{"watchAllMermas:merma"}, mermasFiltered, {merma}},
      {{"watchMermasByDay:merma"}, mermasByDay, {merma}},
      {{"watchMermasByReason:merma"}, mermasByReason, {merma}},
  };
  return queries;
}

}  // namespace tarvex::query_catalogue
