// SPDX-License-Identifier: MIT
#include "network/server/queries/query_generic.h"

#include <utility>

#include "core/utils/text_normalizer.h"
#include "data/daos/dao_rows.h"
#include "data/daos/suppliers_dao.h"
#include "data/daos/steps/single_row.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/daos/whole_table_reads.h"
#include "data/session/database_session.h"
#include "network/server/commands/database_operations.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"

namespace tarvex {
namespace {

using Rows = std::vector<sqlite::QueryRow>;

// Answers the generic queries by splitting a name such as "getById:product" at its colon and
// passing the entity name to a lookup by id, a lookup by code or a name filter. An answer is a
// JSON array, so a lookup that finds no row gives an empty array, while none means that the name
// is not handled here. genericQueries() lists the same names for the catalogue with the entity
// types they involve, but without a handler, so a name added on one side has to be added on the
// other.
Json oneOrNone(std::optional<Json> row) {
  Json rows = Json::array();
  if (row) rows.push_back(std::move(*row));
  return rows;
}

// Compares names exactly, case included, and gives none for an unlisted one. Two names may share a
// type: "return" and "saleReturn" both give EntityType::saleReturn. Each name here has its
// "getById:" counterpart in genericQueries().
std::optional<EntityType> byIdType(std::string_view entityName) {
  static const std::pair<std::string_view, EntityType> kTypes[] = {
      {"product", EntityType::product},
      {"ingredient", EntityType::ingredient},
      {"expense", EntityType::expense},
      {"expenseCategory", EntityType::expenseCategory},
      {"productCategory", EntityType::productCategory},
      {"fixedExpense", EntityType::fixedExpense},
      {"payrollConfig", EntityType::payrollConfig},
      {"payrollRun", EntityType::payrollRun},
      {"payrollItem", EntityType::payrollItem},
      {"currency", EntityType::currency},
      {"customer", EntityType::customer},
      {"supplier", EntityType::supplier},
      {"preSale", EntityType::preSale},
      {"user", EntityType::user},
      {"workingTurn", EntityType::workingTurn},
      {"stockMovement", EntityType::stockMovement},
      {"merma", EntityType::merma},
      {"auditLog", EntityType::auditLog},
      {"exchangeRate", EntityType::exchangeRate},
      {"purchase", EntityType::purchase},
      {"sale", EntityType::sale},
      {"comanda", EntityType::comanda},
      {"area", EntityType::area},
      {"return", EntityType::saleReturn},
      {"saleReturn", EntityType::saleReturn},
  };
  for (const auto& [name, type] : kTypes)
    if (name == entityName) return type;
  return std::nullopt;
}

// Products, ingredients and currencies by their code, exactly.
std::optional<Json> byCode(DatabaseSession& session, std::string_view entityName, const std::string& code) {
  // One lambda serves the three tables because the column is called "code" in each. It captures
  // session and code by reference, so it must not outlive this call.
  const auto row = [&](const TableInfo& table) {
    return singleRowOrNone(selectRowsOn(session, table, {.where = {{"code", code}}}));
  };
  if (entityName == "product") {
    auto found = row(productsTableInfo());
    // An unknown code still gives a filled optional, holding an empty array. Returning none
    // instead would tell the caller that products have no lookup by code.
    return oneOrNone(found ? std::optional(Product::fromRow(*found).toWire(false)) : std::nullopt);
  }
  if (entityName == "ingredient") {
    auto found = row(ingredientsTableInfo());
    return oneOrNone(found ? std::optional(Ingredient::fromRow(*found).toWire(false)) : std::nullopt);
  }
  if (entityName == "currency") {
    auto found = row(currenciesTableInfo());
    return oneOrNone(found ? std::optional(Currency::fromRow(*found).toWire()) : std::nullopt);
  }
  return std::nullopt;
}

// The caller names Row, since it cannot be deduced from the raw rows; Write is deduced from the
// function passed. No rows give an empty array, not null.
template <class Row, class Write>
Json written(const Rows& rows, Write write) {
  Json out = Json::array();
  for (const Row& row : rowsAs<Row>(rows)) out.push_back(write(row));
  return out;
}

// The name filters, newest first. Ingredients match the folded query (the
// database lower-cases only ASCII, so accented names are not found through
// their accents); customers and suppliers the lower-cased query.
std::optional<Json> byName(DatabaseSession& session, std::string_view entityName, const std::string& query) {
  if (entityName == "ingredient") {
    // The query is folded before containsPattern turns it into a pattern, so the pattern's own
    // characters never pass through the normalizer.
    const Rows rows = selectRowsNamedLikeOn(session, ingredientsTableInfo(),
                                            containsPattern(TextNormalizer::normalize(query)), kNameFilterLimit);
    return written<Ingredient>(rows, [](const Ingredient& row) { return row.toWire(false); });
  }
  if (entityName == "customer") {
    const Rows rows = selectRowsNamedLikeOn(session, customersTableInfo(),
                                            containsPattern(TextNormalizer::lowerCase(query)), kNameFilterLimit);
    return written<Customer>(rows, wireOf<Customer>);
  }
  if (entityName == "supplier") {
    // Compared here, so that names lower-case as a whole, accents included.
    const std::string wanted = TextNormalizer::lowerCase(query);
    Json out = Json::array();
    // Reads the whole supplier list and filters it in memory, so the cost grows with the number of
    // suppliers, not with the number of matches. Matches keep the order in which the DAO gives
    // them.
    for (const Supplier& row : SuppliersDao::getAllSuppliersOn(session)) {
      // An empty query is found at position 0 of any name, so it lets every supplier through up to
      // the limit.
      if (TextNormalizer::lowerCase(row.name).find(wanted) == std::string::npos) continue;
      out.push_back(row.toWire());
      // Tested after the row is added, so the list ends at exactly kNameFilterLimit rows, and the
      // remaining suppliers are not compared.
      if (out.size() >= static_cast<std::size_t>(kNameFilterLimit)) break;
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

// The entity name is checked before a parameter is read. An unsupported name therefore gives none
// even when its parameters are malformed, and the catalogue can still try it.
std::optional<Json> tryGenericQuery(DatabaseSession& session, std::string_view queryType, const Json& params) {
  const std::size_t colon = queryType.find(':');
  // Exactly one colon is required: "getById:product" splits into "getById" and "product", while
  // "getById" and "getById:product:x" give none.
  if (colon == std::string_view::npos || queryType.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  // Both parts are views into queryType, so they are valid only as long as the caller's text is.
  const std::string_view operation = queryType.substr(0, colon);
  const std::string_view entityName = queryType.substr(colon + 1);
  if (operation == "getById") {
    const std::optional<EntityType> type = byIdType(entityName);
    if (!type) return std::nullopt;
    // A missing or null id becomes the empty text and the lookup still runs; an id of another JSON
    // kind throws.
    const std::string id = query_params::text(params, "id");
    return oneOrNone(database_operations::fetchEntityJson(session, *type, id, false));
  }
  if (operation == "getByCode") {
    // These are the names byCode branches on. An entity added there must be added here as well, or
    // it is turned away before byCode is called.
    if (entityName != "product" && entityName != "ingredient" && entityName != "currency") return std::nullopt;
    return byCode(session, entityName, query_params::text(params, "code"));
  }
  if (operation == "filterByName") {
    // The same holds for byName: its branches and this list must name the same entities.
    if (entityName != "ingredient" && entityName != "customer" && entityName != "supplier") return std::nullopt;
    return byName(session, entityName, query_params::text(params, "query"));
  }
  return std::nullopt;
}

namespace query_catalogue {

const std::vector<CatalogueQuery>& genericQueries() {
  using enum EntityType;
  // The handler is null because tryGenericQuery produces the rows for these names. The entity
  // types cannot be derived from the name alone: the purchase entry also lists purchaseItem and
  // product, and the exchange rate entry also lists currency.
  static const std::vector<CatalogueQuery> queries = {
      {{"getById:product", "getByCode:product"}, nullptr, {product}},
      {{"getById:ingredient", "getByCode:ingredient"}, nullptr, {ingredient}},
      {{"getById:sale"}, nullptr, {sale}},
      {{"getById:return", "getById:saleReturn"}, nullptr, {saleReturn}},
      {{"getById:comanda"}, nullptr, {comanda}},
      {{"getById:area"}, nullptr, {area}},
      {{"getById:customer"}, nullptr, {customer}},
      {{"getById:supplier"}, nullptr, {supplier}},
      {{"getById:expense"}, nullptr, {expense}},
      {{"getById:expenseCategory"}, nullptr, {expenseCategory}},
      {{"getById:productCategory"}, nullptr, {productCategory}},
      {{"getById:fixedExpense"}, nullptr, {fixedExpense}},
      {{"getById:payrollConfig"}, nullptr, {payrollConfig}},
      {{"getById:payrollRun"}, nullptr, {payrollRun}},
      {{"getById:payrollItem"}, nullptr, {payrollItem}},
      {{"getById:currency", "getByCode:currency"}, nullptr, {currency}},
      {{"getById:workingTurn"}, nullptr, {workingTurn}},
      {{"getById:stockMovement"}, nullptr, {stockMovement}},
      {{"getById:merma"}, nullptr, {merma}},
      {{"getById:auditLog"}, nullptr, {auditLog}},
      {{"getById:purchase"}, nullptr, {purchase, purchaseItem, product}},
      {{"getById:exchangeRate"}, nullptr, {exchangeRate, currency}},
      {{"getById:user"}, nullptr, {user}},
      {{"getById:preSale"}, nullptr, {preSale}},
      {{"filterByName:ingredient"}, nullptr, {ingredient}},
      {{"filterByName:supplier"}, nullptr, {supplier}},
      {{"filterByName:customer"}, nullptr, {customer}},
  };
  return queries;
}

}  // namespace query_catalogue
}  // namespace tarvex
