// SPDX-License-Identifier: MIT
// Live queries of kitchen orders, preparation areas, carts and pre-sales.
#include <string>
#include <utility>
#include <vector>

#include "data/daos/areas_dao.h"
#include "data/daos/cart_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"

namespace tarvex::query_catalogue {
namespace {

using query_rows::listOf;
using query_rows::lookupOf;

// Answers named queries about comandas, areas, carts and pre-sales by turning stored rows into
// JSON. orderQueries is the one way in: its table ties query names to a handler and to a set of
// EntityType values. A handler takes what it needs from params through query_params, makes one
// read on the session it was given, and passes the result to a query_rows helper, usually with a
// row converter. The converters at the top are shared, so changing one changes the rows of several
// queries. Apart from the table, nothing is kept between calls.
Json comandaRows(const std::vector<Comanda>& comandas) { return listOf(comandas, wireOf<Comanda>); }

// Both comanda lines and cart lines embed their product through here, so a change to the toWire
// argument reaches the two of them together.
Json productRow(const Product& product) { return product.toWire(false); }

// A line is a pair, the item first and its product second. They go under separate keys instead of
// being merged, so a key that both wire forms use cannot overwrite the other's value.
Json itemWithProductRow(const ComandaItemWithProduct& line) {
  return Json{{"item", line.first.toWire()}, {"product", productRow(line.second)}};
}

// Row shape of the by-areas and by-pre-sale queries that send lines: the order keeps its own
// object, and its lines sit beside it, not inside it.
Json withItemsRow(const ComandaWithItems& entry) {
  return Json{{"comanda", entry.comanda.toWire()}, {"items", listOf(entry.items, itemWithProductRow)}};
}

// The item's own columns: the full item JSON without its cart line.
Json shortItemRow(const ComandaItem& item) {
  Json row = item.toWire();
  // Erasing by key does nothing when the key is absent, so an item without it passes through
  // unchanged. Rows built by itemWithProductRow call toWire directly and do not lose the key.
  row.erase("cartItemId");
  return row;
}

// Keeps a key present with null when the value is empty, so readers of the row find the same keys
// every time. Both branches must have type Json for the conditional to compile, hence the explicit
// Json(nullptr); toJson runs only when there is a value to dereference.
template <class T, class ToJson>
Json orNull(const std::optional<T>& value, ToJson toJson) {
  return value ? toJson(*value) : Json(nullptr);
}

// Joins one order with what surrounds it. Area, cart, user and working turn are optional, so an
// order without an area gives "area": null while the other keys stay filled. The user goes through
// userToJson instead of its own wire form, here with an empty second argument.
Json historyRow(const ComandaHistoryEntry& entry) {
  return Json{{"comanda", entry.comanda.toWire()},
              {"area", orNull(entry.area, wireOf<Area>)},
              {"items", listOf(entry.items, itemWithProductRow)},
              {"cartInstance", orNull(entry.cartInstance, wireOf<CartInstance>)},
              {"user", orNull(entry.user, [](const User& user) { return userToJson(user, {}); })},
              {"workingTurn", orNull(entry.workingTurn, wireOf<WorkingTurn>)}};
}

// Mirrors withItemsRow for carts, but the keys are "instance" and "items", and a cart line has
// named members where a comanda line is a pair.
Json cartRow(const CartInstanceWithItems& cart) {
  return Json{{"instance", cart.instance.toWire()},
              {"items", listOf(cart.items, [](const CartItemWithProduct& line) {
                 return Json{{"item", line.item.toWire()}, {"product", productRow(line.product)}};
               })}};
}

// Shared by comandasWithItemsByAreas and comandasHistory, so both read "status" by the enum's name
// in the same way. The lambda fixes the template argument of enumFromName, giving the helper a
// plain callable that takes the text.
std::optional<ComandaStatus> statusParam(const Json& params) {
  return query_params::enumeration<ComandaStatus>(
      params, "status", [](const std::string& name) { return enumFromName<ComandaStatus>(name); });
}

// ---- Kitchen orders ---------------------------------------------------------

Json comandasByArea(DatabaseSession& session, const Json& params) {
  return comandaRows(ComandasDao::getComandasByAreaOn(session, query_params::text(params, "areaId")));
}

Json activeComandasByAreas(DatabaseSession& session, const Json& params) {
  return comandaRows(ComandasDao::getActiveComandasByAreasOn(session, query_params::textList(params, "areaIds")));
}

// Reads the orders together with their lines, then drops the lines: an order with three lines
// still gives one row, without "items". Status and working turn are left to the DAO's defaults,
// whereas comandasWithItemsByAreas passes both on.
Json comandasByAreas(DatabaseSession& session, const Json& params) {
  return listOf(ComandasDao::getComandasWithItemsByAreasOn(session, query_params::textList(params, "areaIds")),
                [](const ComandaWithItems& entry) { return entry.comanda.toWire(); });
}

Json comandasWithItemsByAreas(DatabaseSession& session, const Json& params) {
  const std::vector<std::string> areaIds = query_params::textList(params, "areaIds");
  // Stays optional up to the DAO, so a missing working turn remains distinct from an empty text.
  const std::optional<std::string> workingTurnId = query_params::optionalText(params, "workingTurnId");
  return listOf(ComandasDao::getComandasWithItemsByAreasOn(session, areaIds, statusParam(params), workingTurnId),
                withItemsRow);
}

Json comandasWithItemsByPreSale(DatabaseSession& session, const Json& params) {
  return listOf(ComandasDao::getComandasWithItemsByPreSaleOn(session, query_params::text(params, "preSaleId")),
                withItemsRow);
}

Json comandasByPreSale(DatabaseSession& session, const Json& params) {
  return comandaRows(ComandasDao::getComandasByPreSaleIdOn(session, query_params::text(params, "preSaleId")));
}

Json comandasByPreSaleAndProduct(DatabaseSession& session, const Json& params) {
  return comandaRows(ComandasDao::getComandasByPreSaleAndProductOn(session, query_params::text(params, "preSaleId"),
                                                                   query_params::text(params, "productId")));
}

// An absent "includeLegacy" counts as true; only a flag that was really read as false turns it
// off. Changing this default would alter the answer for callers that leave the parameter out.
Json comandasByPreSaleAndCartItem(DatabaseSession& session, const Json& params) {
  return comandaRows(ComandasDao::getComandasByPreSaleAndCartItemOn(
      session, query_params::text(params, "preSaleId"), query_params::text(params, "cartItemId"),
      query_params::text(params, "productId"), query_params::flag(params, "includeLegacy").value_or(true)));
}

Json pendingComandasCount(DatabaseSession& session, const Json& params) {
  const int count =
      ComandasDao::getPendingComandasCountByWorkingTurnOn(session, query_params::text(params, "workingTurnId"));
  // The number is wrapped in an object, so a count of 4 is sent as {"count": 4} through single and
  // not as a bare number.
  return query_rows::single(Json{{"count", count}});
}

Json comandaById(DatabaseSession& session, const Json& params) {
  return lookupOf(ComandasDao::getComandaByIdOn(session, query_params::text(params, "id")), wireOf<Comanda>);
}

Json comandaItems(DatabaseSession& session, const Json& params) {
  return listOf(ComandasDao::getComandaItemsOn(session, query_params::text(params, "comandaId")), shortItemRow);
}

Json comandaItemsWithProduct(DatabaseSession& session, const Json& params) {
  return listOf(ComandasDao::getComandaItemsWithProductOn(session, query_params::text(params, "comandaId")),
                itemWithProductRow);
}

Json comandasHistory(DatabaseSession& session, const Json& params) {
  // Designated initializers must follow the order in which the struct declares its members, which
  // is why endDate stands before startDate. The names keep the two dates from being swapped
  // unnoticed.
  const ComandaHistoryFilter filter{.areaId = query_params::optionalText(params, "areaId"),
                                    .endDate = query_params::date(params, "endDate"),
                                    .startDate = query_params::date(params, "startDate"),
                                    .status = statusParam(params)};
  return listOf(ComandasDao::getComandasHistoryOn(session, filter), historyRow);
}

// The whole table as stored, with no order of its own.
Json allComandas(DatabaseSession& session, const Json&) {
  return comandaRows(allRowsOn<Comanda>(session, comandasTableInfo(), ""));
}

// ---- Preparation areas ------------------------------------------------------

Json allAreas(DatabaseSession& session, const Json&) { return listOf(AreasDao::getAllAreasOn(session), wireOf<Area>); }

Json activeAreas(DatabaseSession& session, const Json&) {
  return listOf(AreasDao::getActiveAreasOn(session), wireOf<Area>);
}

// ---- Carts and pre-sales ----------------------------------------------------

Json cartsOfUser(DatabaseSession& session, const Json& params) {
  return listOf(CartDao::getCartInstancesForUserOn(session, query_params::text(params, "userId")), cartRow);
}

Json cartById(DatabaseSession& session, const Json& params) {
  return lookupOf(CartDao::getCartInstanceByIdOn(session, query_params::text(params, "id")), wireOf<CartInstance>);
}

Json mutableCartItem(DatabaseSession& session, const Json& params) {
  return lookupOf(CartDao::findMutableItemForProductOn(session, query_params::text(params, "cartInstanceId"),
                                                       query_params::text(params, "productId")),
                  wireOf<CartItem>);
}

// The whole table as stored, with no order of its own.
Json allPreSales(DatabaseSession& session, const Json&) {
  return listOf(allRowsOn<PreSale>(session, preSalesTableInfo(), ""), wireOf<PreSale>);
}

Json preSaleOfCart(DatabaseSession& session, const Json& params) {
  return lookupOf(PreSalesDao::getPreSaleByCartInstanceIdOn(session, query_params::text(params, "cartInstanceId")),
                  wireOf<PreSale>);
}

}  // namespace

// The only function here with external linkage; the handlers can be reached just through the table
// it returns. The using enum is local to this body, so bare names such as area or product do not
// leak into the handlers above.
const std::vector<CatalogueQuery>& orderQueries() {
  using enum EntityType;
  // Names in one entry are aliases with the same handler and entity set: "comandas.byAreas" and
  // "watchComandasByAreas:comanda" give identical answers. A handler may also stand in two entries
  // with different sets, as comandaItems does with {comandaItem} and with {comandaItem, product},
  // so merging those entries would change what one of the names is tied to. When a handler starts
  // reading another entity, check its set here too.
  static const std::vector<CatalogueQuery> queries = {
      // Kitchen orders.
      {{"getComandasByArea:comanda"}, comandasByArea, {comanda, area}},
      {{"watchComandasByArea:comanda"}, comandasByArea, {comanda, area}},
      {{"watchActiveComandasByAreas:comanda"}, activeComandasByAreas, {comanda, area}},
      {{"comandas.byAreas", "watchComandasByAreas:comanda"}, comandasByAreas, {comanda, comandaItem, area}},
      {{"getComandasWithItemsByAreas:comanda", "watchComandasWithItemsByAreas:comanda"},
       comandasWithItemsByAreas,
       {comanda, comandaItem, area, product}},
      {{"watchComandasWithItemsByPreSale:comanda"}, comandasWithItemsByPreSale, {comanda, comandaItem, product}},
      {{"getComandasByPreSaleId:comanda"}, comandasByPreSale, {comanda, comandaItem}},
      {{"getComandasByPreSaleAndProduct:comanda"}, comandasByPreSaleAndProduct, {comanda, comandaItem}},
      {{"getComandasByPreSaleAndCartItem:comanda"}, comandasByPreSaleAndCartItem, {comanda, comandaItem}},
      {{"getPendingComandasCountByWorkingTurn:comanda"}, pendingComandasCount, {comanda, workingTurn}},
      {{"getComandaById:comanda"}, comandaById, {comanda}},
      {{"getComandaItems:comanda"}, comandaItems, {comandaItem}},
      {{"comandaItems.byComanda"}, comandaItems, {comandaItem, product}},
      {{"getComandaItemsWithProduct:comanda"}, comandaItemsWithProduct, {comandaItem, product}},
      {{"getComandasHistory:comanda", "watchComandasHistory:comanda"},
       comandasHistory,
       {comanda, comandaItem, product, area, preSale, cartInstance, user, workingTurn}},
      {{"watchAll:comanda"}, allComandas, {comanda}},
      // Preparation areas.
      {{"areas.all", "watchAllAreas:area", "watchAll:area"}, allAreas, {area}},
      {{"getActiveAreas:area"}, activeAreas, {area}},
      // Carts and pre-sales.
      {{"cart.active", "getCartInstancesForUser:cart", "watchCartInstancesForUser:cart"},
       cartsOfUser,
       {cartInstance, cartItem, product}},
      {{"getCartInstanceById:cart"}, cartById, {cartInstance, cartItem}},
      {{"findMutableCartItem:cart"}, mutableCartItem, {cartItem}},
      {{"preSales.all", "watchAll:preSale"}, allPreSales, {preSale}},
      {{"getByCartInstanceId:preSale"}, preSaleOfCart, {preSale}},
  };
  // The table is a function-local static, built once on the first call even when threads race for
  // it, so the returned reference stays valid after the call.
  return queries;
}

}  // namespace tarvex::query_catalogue
