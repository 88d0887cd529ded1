// SPDX-License-Identifier: MIT
// Live queries of purchases and suppliers.
#include <string>

#include "data/daos/purchases_dao.h"
#include "data/daos/suppliers_dao.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"

namespace tarvex::query_catalogue {
namespace {

// Provides the named queries on purchases, their lines and suppliers, reached through the table
// that purchaseQueries returns. Handlers take parameters from params, read through one DAO call on
// the given session and convert the result to wire JSON.
Json purchasesAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(PurchasesDao::getAllPurchasesOn(session), wireOf<Purchase>);
}

Json purchasesFiltered(DatabaseSession& session, const Json& params) {
  // The members must be named in the order the struct declares them. The dates and the user stay
  // optional, so an absent one reaches the DAO as empty.
  const PurchaseFilter filter{.startDate = query_params::date(params, "startDate"),
                              .endDate = query_params::date(params, "endDate"),
                              .userId = query_params::optionalText(params, "userId"),
                              .searchQuery = query_params::optionalText(params, "searchQuery").value_or(std::string())};
  return query_rows::listOf(PurchasesDao::watchAllPurchasesOn(session, filter), wireOf<Purchase>);
}

Json purchaseLines(DatabaseSession& session, const Json& params) {
  return query_rows::listOf(PurchasesDao::getPurchaseItemsOn(session, query_params::text(params, "purchaseId")),
                            wireOf<PurchaseItem>);
}

// Puts "items" inside the purchase's own object, so the lines sit among its columns and not beside
// a nested "purchase" key.
Json purchaseWithLines(DatabaseSession& session, const Json& params) {
  return query_rows::lookupOf(PurchasesDao::getPurchaseWithItemsOn(session, query_params::text(params, "id")),
                              [](const PurchaseWithItems& found) {
                                Json row = found.purchase.toWire();
                                // Assigning by key replaces any "items" that toWire may have
                                // written, so this list is the one sent.
                                row["items"] = query_rows::listOf(found.items, wireOf<PurchaseItem>);
                                return row;
                              });
}

Json suppliersAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(SuppliersDao::getAllSuppliersOn(session), wireOf<Supplier>);
}

}  // namespace

const std::vector<CatalogueQuery>& purchaseQueries() {
  using enum EntityType;
  // Built once on first use and then shared by reference. The lists and the by-id lookup of
  // purchases also name purchaseItem and product, not just purchase.
  static const std::vector<CatalogueQuery> queries = {
      {{"purchases.all", "watchAll:purchase"}, purchasesAll, {purchase, purchaseItem, product}},
      {{"watchAllPurchases:purchase"}, purchasesFiltered, {purchase, purchaseItem, product}},
      {{"getPurchaseItems:purchase"}, purchaseLines, {purchaseItem, product}},
      {{"getPurchaseWithItems:purchase"}, purchaseWithLines, {purchase, purchaseItem, product}},
      {{"suppliers.all", "watchAll:supplier"}, suppliersAll, {supplier}},
  };
  return queries;
}

}  // namespace tarvex::query_catalogue
