// SPDX-License-Identifier: MIT
// The live queries of kitchen orders, preparation areas, carts and
// pre-sales: their rows, order and filters, and what re-runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/types/date_time.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

// Kitchen orders of two areas, two turns and two pre-sales:
//   c1  kitchen  ps1 t1 pendiente  priority 1  created 10  lines i1 (coffee, cart line l1), i2 (milk, no cart line)
//   c2  kitchen  ps1 t1 entregado  priority 0  created 20  line i3 (coffee, cart line l9)
//   c3  bar      ps2 t2 bloqueado  priority 0  created 30  line i4 (a product that is gone)
//   c4  kitchen  ps1 t1 listo      priority 1  created 40  no lines
// ps1 belongs to the cart "mesa" of the user ana; ps2 has no cart.
class OrderQueriesTest : public testing::ServerDatabaseTest {
 protected:
  // Parents go in before the rows that point to them: users, turns, areas, products, carts and
  // pre-sales, then the orders and their lines. withoutForeignKeys leaves enforcement on when it
  // ends, so a different sequence could be refused by the database.
  void SetUp() override {
    // The password is a recognisable value because the history test checks that the user inside a
    // row has no password key.
    exec("INSERT INTO users (id, name, password, created_at) VALUES ('u1', 'ana', 'secret', 1)");
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES "
         "('t1', 'u1', 1, 0), ('t2', 'u1', 2, 0)");
    // Names and insertion run in opposite directions, Cocina first and Antigua last, so a list
    // sorted by name cannot be mistaken for one in insert order.
    exec("INSERT INTO areas (id, name, active, created_at) VALUES "
         "('kitchen', 'Cocina', 1, 1), ('bar', 'Barra', 1, 2), ('old', 'Antigua', 0, 3)");
    exec("INSERT INTO products (id, name, created_at) VALUES ('coffee', 'Café', 1), ('milk', 'Leche', 2)");
    exec("INSERT INTO cart_instances (id, user_id, name) VALUES ('mesa', 'u1', 'Mesa 1'), ('barra', 'u1', 'Barra')");
    // ps0 is newer than ps1 and belongs to the same cart but is cancelled, so the lookup by cart
    // has to pass over it. The NULL cart of ps2 feeds the history row without cart and user.
    exec("INSERT INTO pre_sales (id, cart_instance_id, status, created_at) VALUES "
         "('ps1', 'mesa', 'active', 5), ('ps2', NULL, 'active', 6), ('ps0', 'mesa', 'cancelled', 7)");
    // Priority and creation time disagree on purpose: c4 is the newest order but has priority 1,
    // so sorting by time alone and sorting by priority first give different lists.
    exec("INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status, priority, created_at) VALUES "
         "('c1', 'kitchen', 'ps1', 't1', 'pendiente', 1, 10), ('c2', 'kitchen', 'ps1', 't1', 'entregado', 0, 20), "
         "('c3', 'bar', 'ps2', 't2', 'bloqueado', 0, 30), ('c4', 'kitchen', 'ps1', 't1', 'listo', 1, 40)");
    // No cart line rows exist yet when 'l1' and 'l9' are stored, and 'l9' gets none in these
    // tests. The order queries match on the id kept in the line itself.
    exec("INSERT INTO comanda_items (id, comanda_id, product_id, quantity, notes, cart_item_id) VALUES "
         "('i1', 'c1', 'coffee', 2, 'sin azúcar', 'l1'), ('i2', 'c1', 'milk', 1, NULL, NULL), "
         "('i3', 'c2', 'coffee', 1, NULL, 'l9')");
    // 'gone' is not in products, so this row can be stored only while enforcement is off.
    withoutForeignKeys("INSERT INTO comanda_items (id, comanda_id, product_id, quantity) VALUES ('i4', 'c3', 'gone', 1)");
  }

  void withoutForeignKeys(const std::string& sql) {
    exec("PRAGMA foreign_keys = OFF");
    exec(sql);
    // Switching enforcement back on does not check rows already stored, so the dangling row stays
    // in place for the queries to meet.
    exec("PRAGMA foreign_keys = ON");
  }

  Json query(const std::string& type, Json params = Json::object()) {
    // Name, parameters and clock value are copied into the lambda, so the code run on the worker
    // holds no reference to this call's arguments.
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  // Returns the text that failureOf gives for the call. The tests here compare it in full, so the
  // wording of the messages is fixed by them.
  std::string failure(const std::string& type, Json params) {
    return testing::failureOf([&] { query(type, params); });
  }

  // The "id" of each row, or of the object under `key` in each row.
  static Json ids(const Json& rows, const char* key = nullptr) {
    Json out = Json::array();
    // Plain order rows have the id at the top, while rows with lines, history rows and carts nest
    // it, so those callers pass "comanda" or "instance" as the key.
    for (const Json& row : rows) out.push_back(key ? row[key]["id"] : row["id"]);
    return out;
  }
  static Json itemIds(const Json& row) {
    Json out = Json::array();
    // Reads the id of the line itself, not of the product beside it, so the result shows which
    // lines survived the join with products.
    for (const Json& line : row["items"]) out.push_back(line["item"]["id"]);
    return out;
  }
  // Lists the keys in the order the object holds them. The expected lists are not alphabetical, so
  // the tests fix the order of the keys as well as their presence.
  static Json keys(const Json& row) {
    Json out = Json::array();
    for (const auto& [key, value] : row.items()) out.push_back(key);
    return out;
  }
  // Seeds store bare seconds, so at(20) is the date text that stands for c2's creation time, both
  // as a filter bound and as an expected value.
  static std::string at(std::int64_t seconds) { return DateTime::fromSeconds(seconds).toIso8601(); }
};

TEST_F(OrderQueriesTest, OrderListsComeInBoardOrderAndKeepTheirFilters) {
  const Json kitchen = query("getComandasByArea:comanda", Json{{"areaId", "kitchen"}});
  // The lower number comes first: c2 has priority 0 and beats c4 although c4 is newer. Within
  // priority 1, c4 (40) precedes c1 (10).
  EXPECT_EQ(ids(kitchen), (Json{"c2", "c4", "c1"}));  // priority, then newest first
  EXPECT_EQ(kitchen[0]["status"], "entregado");
  EXPECT_EQ(query("watchComandasByArea:comanda", Json{{"areaId", "kitchen"}}), kitchen);
  EXPECT_EQ(query("getComandasByArea:comanda"), Json::array());

  const Json both = Json{{"areaIds", Json{"kitchen", "bar"}}};
  // The active list leaves out the delivered c2 and the blocked c3. The finished but undelivered
  // c4 stays in.
  EXPECT_EQ(ids(query("watchActiveComandasByAreas:comanda", both)), (Json{"c4", "c1"}));
  const Json plain = query("comandas.byAreas", both);
  // Sorted across areas rather than area by area: c3 (priority 0, time 30), c2 (0, 20), c4 (1,
  // 40), c1 (1, 10).
  EXPECT_EQ(ids(plain), (Json{"c3", "c2", "c4", "c1"}));
  EXPECT_FALSE(plain[0].contains("items"));
  EXPECT_EQ(query("watchComandasByAreas:comanda", both), plain);

  EXPECT_EQ(ids(query("getComandasByPreSaleId:comanda", Json{{"preSaleId", "ps1"}})), (Json{"c2", "c4", "c1"}));
  // An order matches through its lines: c1 by i1 and c2 by i3. c4 belongs to the same pre-sale but
  // has no lines, so it drops out.
  EXPECT_EQ(ids(query("getComandasByPreSaleAndProduct:comanda", Json{{"preSaleId", "ps1"}, {"productId", "coffee"}})),
            (Json{"c2", "c1"}));

  Json all = ids(query("watchAll:comanda"));
  // Sorting first means that this test sets no order for the generic list.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (Json{"c1", "c2", "c3", "c4"}));
}

TEST_F(OrderQueriesTest, AreaListsWithoutAreasMatchNothingAndAreaIdsMustBeTexts) {
  // For these four names a missing or null list of areas is an empty answer, not "every area". A
  // value of the wrong kind fails instead.
  for (const char* type : {"watchActiveComandasByAreas:comanda", "comandas.byAreas",
                           "getComandasWithItemsByAreas:comanda", "watchComandasWithItemsByAreas:comanda"}) {
    EXPECT_EQ(query(type), Json::array()) << type;
    EXPECT_EQ(query(type, Json{{"areaIds", nullptr}}), Json::array()) << type;
    // One element that is not a text refuses the whole list. The message names the kind of the
    // parameter as a whole, hence "not array" even though the culprit is the 3 inside it.
    EXPECT_EQ(failure(type, Json{{"areaIds", Json{"kitchen", 3}}}), "\"areaIds\" must be a list of texts, not array")
        << type;
    EXPECT_EQ(failure(type, Json{{"areaIds", "kitchen"}}), "\"areaIds\" must be a list of texts, not string") << type;
  }
}

TEST_F(OrderQueriesTest, OrdersWithItemsCarryTheirLinesWithProducts) {
  const Json rows = query("getComandasWithItemsByAreas:comanda", Json{{"areaIds", Json{"kitchen", "bar"}}});
  // Same order as the plain list. The ASSERT also guards the indexes 0 to 3 used below.
  ASSERT_EQ(ids(rows, "comanda"), (Json{"c3", "c2", "c4", "c1"}));
  // c3 stays in the answer although no line of it can be shown: a lost product removes the line,
  // not the order.
  EXPECT_EQ(keys(rows[0]), (Json{"comanda", "items"}));
  EXPECT_EQ(rows[0]["items"], Json::array());  // its only line's product is gone
  EXPECT_EQ(rows[2]["items"], Json::array());  // no lines at all
  EXPECT_EQ(itemIds(rows[3]), (Json{"i1", "i2"}));
  const Json& line = rows[3]["items"][0];
  EXPECT_EQ(keys(line), (Json{"item", "product"}));
  EXPECT_EQ(line["item"]["cartItemId"], "l1");
  EXPECT_EQ(line["product"]["name"], "Café");
  // The product inside a line is a reduced form without the images key.
  EXPECT_FALSE(line["product"].contains("images"));
  EXPECT_EQ(query("watchComandasWithItemsByAreas:comanda", Json{{"areaIds", Json{"kitchen", "bar"}}}), rows);

  // Names both areas, so each filter below starts from the full set of four orders.
  const Json kitchen = Json{"kitchen", "bar"};
  // Status and turn treat odd values differently. A status must match exactly, case included, and
  // an unknown or empty one is ignored, so four orders come back. An empty workingTurnId is a real
  // filter that matches no order.
  for (const auto& [filters, expected] : std::vector<std::pair<Json, Json>>{
           {Json{{"status", "listo"}}, Json{"c4"}},
           {Json{{"status", "Listo"}}, Json{"c3", "c2", "c4", "c1"}},  // names no member: no filter
           {Json{{"status", ""}}, Json{"c3", "c2", "c4", "c1"}},
           {Json{{"workingTurnId", "t2"}}, Json{"c3"}},
           {Json{{"workingTurnId", "t1"}, {"status", "entregado"}}, Json{"c2"}},
           {Json{{"workingTurnId", ""}}, Json::array()}}) {
    // The table is const, so the areas are added to a copy, and the failure message still shows
    // the filter alone.
    Json params = filters;
    params["areaIds"] = kitchen;
    EXPECT_EQ(ids(query("getComandasWithItemsByAreas:comanda", params), "comanda"), expected) << filters.dump();
  }

  const Json byPreSale = query("watchComandasWithItemsByPreSale:comanda", Json{{"preSaleId", "ps1"}});
  // c4 has no lines and is still listed, in the same priority order as the area lists.
  EXPECT_EQ(ids(byPreSale, "comanda"), (Json{"c2", "c4", "c1"}));
  EXPECT_EQ(itemIds(byPreSale[0]), (Json{"i3"}));
}

TEST_F(OrderQueriesTest, OrdersOfACartLineCountLegacyItemsUnlessTold) {
  // A null includeLegacy means that the key is left out of the parameters altogether, which lets
  // the first check show what the default is.
  const auto find = [this](const char* cartItemId, const char* productId, Json includeLegacy) {
    Json params{{"preSaleId", "ps1"}, {"cartItemId", cartItemId}, {"productId", productId}};
    if (!includeLegacy.is_null()) params["includeLegacy"] = includeLegacy;
    return ids(query("getComandasByPreSaleAndCartItem:comanda", params));
  };
  // Without the flag the result equals that for true: i2 is milk with no cart line id, so it
  // counts for whichever line is asked for.
  EXPECT_EQ(find("l1", "milk", nullptr), (Json{"c1"}));  // i2 carries no cart line
  EXPECT_EQ(find("l1", "milk", true), (Json{"c1"}));
  // With the flag false a line has to carry the id itself. Milk in c1 has none, so nothing is
  // left.
  EXPECT_EQ(find("l1", "milk", false), Json::array());
  // Coffee is in both c1 and c2, and the stored line id tells them apart: i1 carries l1 and i3
  // carries l9.
  EXPECT_EQ(find("l1", "coffee", false), (Json{"c1"}));
  EXPECT_EQ(find("l9", "coffee", false), (Json{"c2"}));
  // The kind of the flag is checked even though the other three parameters are missing.
  EXPECT_EQ(failure("getComandasByPreSaleAndCartItem:comanda", Json{{"includeLegacy", "yes"}}),
            "\"includeLegacy\" must be a boolean, not string");
}

TEST_F(OrderQueriesTest, OneOrderItsItemsAndTheTurnsPendingCount) {
  EXPECT_EQ(ids(query("getComandaById:comanda", Json{{"id", "c1"}})), (Json{"c1"}));
  EXPECT_EQ(query("getComandaById:comanda", Json{{"id", "nope"}}), Json::array());
  EXPECT_EQ(query("getComandaById:comanda"), Json::array());

  const Json items = query("getComandaItems:comanda", Json{{"comandaId", "c1"}});
  // These bare item rows have no cartItemId key, unlike the items nested in orders. Missing notes
  // are sent as null rather than left out.
  EXPECT_EQ(items, Json::parse(R"([{"id":"i1","comandaId":"c1","productId":"coffee","quantity":2,"notes":"sin azúcar"},
                                   {"id":"i2","comandaId":"c1","productId":"milk","quantity":1,"notes":null}])"));
  EXPECT_EQ(query("comandaItems.byComanda", Json{{"comandaId", "c1"}}), items);
  // The bare list does not join products, so i4 still appears here. The next query does join them
  // and drops it.
  EXPECT_EQ(ids(query("getComandaItems:comanda", Json{{"comandaId", "c3"}})), (Json{"i4"}));
  EXPECT_EQ(query("getComandaItemsWithProduct:comanda", Json{{"comandaId", "c3"}}), Json::array());
  const Json withProduct = query("getComandaItemsWithProduct:comanda", Json{{"comandaId", "c1"}});
  // itemIds expects an object with "items", so the bare list is wrapped in one to reuse it.
  EXPECT_EQ(itemIds(Json{{"items", withProduct}}), (Json{"i1", "i2"}));
  EXPECT_EQ(withProduct[1]["product"]["id"], "milk");

  // Turn t1 has c1, c2 and c4. The finished c4 still counts as pending until it is delivered,
  // which makes two.
  EXPECT_EQ(query("getPendingComandasCountByWorkingTurn:comanda", Json{{"workingTurnId", "t1"}}),
            Json::parse(R"([{"count":2}])"));  // c2 is delivered
  EXPECT_EQ(query("getPendingComandasCountByWorkingTurn:comanda", Json{{"workingTurnId", "t2"}}),
            Json::parse(R"([{"count":1}])"));  // blocked still counts
  // A turn without orders yields one row with a zero, not an empty list, so a caller can read the
  // first row either way.
  EXPECT_EQ(query("getPendingComandasCountByWorkingTurn:comanda", Json{{"workingTurnId", "none"}}),
            Json::parse(R"([{"count":0}])"));
}

TEST_F(OrderQueriesTest, HistoryRowsCarryTheRowsAroundEachOrder) {
  const Json rows = query("getComandasHistory:comanda");
  ASSERT_EQ(ids(rows, "comanda"), (Json{"c4", "c3", "c2", "c1"}));  // newest first, priority ignored
  EXPECT_EQ(query("watchComandasHistory:comanda"), rows);

  // The cart and the user are reached through the pre-sale: c1 points to ps1, ps1 to the cart
  // mesa, and mesa to its user ana.
  const Json& c1 = rows[3];
  EXPECT_EQ(keys(c1), (Json{"comanda", "area", "items", "cartInstance", "user", "workingTurn"}));
  EXPECT_EQ(c1["comanda"]["createdAt"], at(10));
  EXPECT_EQ(c1["area"]["name"], "Cocina");
  EXPECT_EQ(itemIds(c1), (Json{"i1", "i2"}));
  EXPECT_EQ(c1["cartInstance"]["id"], "mesa");
  EXPECT_EQ(c1["user"]["name"], "ana");
  // A user with no modules gets an empty array, not null or a missing key.
  EXPECT_EQ(c1["user"]["modules"], Json::array());
  EXPECT_FALSE(c1["user"].contains("password"));
  EXPECT_EQ(c1["workingTurn"]["id"], "t1");

  // The chain stops at ps2, which has no cart, so both cart and user are null. The order itself
  // stays in the history.
  const Json& c3 = rows[1];  // a pre-sale without cart
  EXPECT_EQ(c3["cartInstance"], nullptr);
  EXPECT_EQ(c3["user"], nullptr);
  EXPECT_EQ(c3["items"], Json::array());
  EXPECT_EQ(c3["area"]["id"], "bar");

  // Filters cut rows without changing the newest-first order. A null start leaves that side open,
  // and an unknown status is ignored, as in the area queries.
  for (const auto& [params, expected] : std::vector<std::pair<Json, Json>>{
           {Json{{"startDate", at(20)}, {"endDate", at(30)}}, Json{"c3", "c2"}},  // both bounds inclusive
           {Json{{"startDate", nullptr}, {"endDate", at(10)}}, Json{"c1"}},
           {Json{{"areaId", "kitchen"}}, Json{"c4", "c2", "c1"}},
           {Json{{"areaId", "kitchen"}, {"status", "pendiente"}}, Json{"c1"}},
           {Json{{"status", "unknown"}}, Json{"c4", "c3", "c2", "c1"}}}) {
    EXPECT_EQ(ids(query("getComandasHistory:comanda", params), "comanda"), expected) << params.dump();
  }
  // Two different failures: a value that is not a text is refused for its kind, while a text that
  // cannot be read as a date is quoted back in the message.
  EXPECT_EQ(failure("getComandasHistory:comanda", Json{{"startDate", 20}}), "\"startDate\" must be a date text, not number");
  EXPECT_EQ(failure("getComandasHistory:comanda", Json{{"endDate", "yesterday"}}), "\"endDate\" is not a date: yesterday");
}

TEST_F(OrderQueriesTest, Areas) {
  const Json all = query("areas.all");
  // Inactive areas belong to the full list, which runs Antigua, Barra, Cocina.
  EXPECT_EQ(ids(all), (Json{"old", "bar", "kitchen"}));
  EXPECT_EQ(query("watchAllAreas:area"), all);
  EXPECT_EQ(query("watchAll:area"), all);
  EXPECT_EQ(ids(query("getActiveAreas:area")), (Json{"bar", "kitchen"}));  // "Barra" before "Cocina"
}

TEST_F(OrderQueriesTest, CartsWithTheirLinesAndPreSales) {
  // Three of the four lines are coffee and differ in send strategy: none, 'notSent' and
  // 'afterProductReady'. They are the candidates that findMutableCartItem has to choose from
  // below.
  exec("INSERT INTO cart_items (id, cart_instance_id, product_id, quantity, send_strategy) VALUES "
       "('l1', 'mesa', 'coffee', 2, NULL), ('l2', 'mesa', 'milk', 1, 'immediate'), "
       "('l3', 'mesa', 'coffee', 1, 'notSent'), ('l4', 'mesa', 'coffee', 1, 'afterProductReady')");
  withoutForeignKeys("INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES ('l5', 'mesa', 'gone', 1)");
  exec("INSERT INTO users (id, name, password) VALUES ('u2', 'luis', 'x')");
  // A cart of another user, which must not turn up among those of u1.
  exec("INSERT INTO cart_instances (id, user_id, name) VALUES ('otra', 'u2', 'Otra')");

  const Json carts = query("cart.active", Json{{"userId", "u1"}});
  ASSERT_EQ(ids(carts, "instance"), (Json{"mesa", "barra"}));  // in the order they were made
  EXPECT_EQ(keys(carts[0]), (Json{"instance", "items"}));
  EXPECT_EQ(itemIds(carts[0]), (Json{"l1", "l2", "l3", "l4"}));  // l5's product is gone
  EXPECT_EQ(keys(carts[0]["items"][0]), (Json{"item", "product"}));
  EXPECT_EQ(carts[0]["items"][1]["item"]["sendStrategy"], "immediate");
  EXPECT_FALSE(carts[0]["items"][0]["product"].contains("images"));
  // A cart without lines is still listed, with an empty array.
  EXPECT_EQ(carts[1]["items"], Json::array());
  EXPECT_EQ(query("getCartInstancesForUser:cart", Json{{"userId", "u1"}}), carts);
  EXPECT_EQ(query("watchCartInstancesForUser:cart", Json{{"userId", "u1"}}), carts);
  EXPECT_EQ(query("cart.active"), Json::array());

  // Json::array states the one-element list outright, because braces around a single Json value
  // may be taken as a copy of that value.
  EXPECT_EQ(query("getCartInstanceById:cart", Json{{"id", "barra"}}), Json::array({carts[1]["instance"]}));
  EXPECT_EQ(query("getCartInstanceById:cart", Json{{"id", "nope"}}), Json::array());

  const auto mutableLine = [this](const char* cart, const char* product) {
    return ids(query("findMutableCartItem:cart", Json{{"cartInstanceId", cart}, {"productId", product}}));
  };
  // l1 is coffee too, but it has no strategy and is not picked. Only the line marked 'notSent'
  // qualifies.
  EXPECT_EQ(mutableLine("mesa", "coffee"), (Json{"l3"}));  // l4, inserted later, was already sent
  // The milk line of this cart is 'immediate', so there is nothing to reuse.
  EXPECT_EQ(mutableLine("mesa", "milk"), Json::array());
  EXPECT_EQ(mutableLine("barra", "coffee"), Json::array());

  Json preSales = ids(query("preSales.all"));
  // Sorted here, so no order is set for pre-sales. The cancelled ps0 is part of the list.
  std::sort(preSales.begin(), preSales.end());
  EXPECT_EQ(preSales, (Json{"ps0", "ps1", "ps2"}));
  EXPECT_EQ(query("watchAll:preSale").size(), 3u);
  // ps0 is newer but cancelled.
  EXPECT_EQ(ids(query("getByCartInstanceId:preSale", Json{{"cartInstanceId", "mesa"}})), (Json{"ps1"}));
  EXPECT_EQ(query("getByCartInstanceId:preSale", Json{{"cartInstanceId", "barra"}}), Json::array());
}

TEST(OrderQueryDependencies, EachQueryRerunsOnItsListedTypes) {
  using enum EntityType;
  using Types = std::vector<EntityType>;
  // Types are compared in order, not as a set. Names with equal rows can still differ here:
  // comandaItems.byComanda also reruns on product, while getComandaItems does not.
  const std::vector<std::pair<const char*, Types>> table{
      {"getComandasByArea:comanda", {comanda, area}},
      {"watchComandasByArea:comanda", {comanda, area}},
      {"watchActiveComandasByAreas:comanda", {comanda, area}},
      {"comandas.byAreas", {comanda, comandaItem, area}},
      {"watchComandasByAreas:comanda", {comanda, comandaItem, area}},
      {"getComandasWithItemsByAreas:comanda", {comanda, comandaItem, area, product}},
      {"watchComandasWithItemsByAreas:comanda", {comanda, comandaItem, area, product}},
      {"watchComandasWithItemsByPreSale:comanda", {comanda, comandaItem, product}},
      {"getComandasByPreSaleId:comanda", {comanda, comandaItem}},
      {"getComandasByPreSaleAndProduct:comanda", {comanda, comandaItem}},
      {"getComandasByPreSaleAndCartItem:comanda", {comanda, comandaItem}},
      {"getPendingComandasCountByWorkingTurn:comanda", {comanda, workingTurn}},
      {"getComandaById:comanda", {comanda}},
      {"getComandaItems:comanda", {comandaItem}},
      {"comandaItems.byComanda", {comandaItem, product}},
      {"getComandaItemsWithProduct:comanda", {comandaItem, product}},
      {"getComandasHistory:comanda", {comanda, comandaItem, product, area, preSale, cartInstance, user, workingTurn}},
      {"watchComandasHistory:comanda", {comanda, comandaItem, product, area, preSale, cartInstance, user, workingTurn}},
      {"watchAll:comanda", {comanda}},
      {"areas.all", {area}},
      {"watchAllAreas:area", {area}},
      {"watchAll:area", {area}},
      {"getActiveAreas:area", {area}},
      {"cart.active", {cartInstance, cartItem, product}},
      {"getCartInstancesForUser:cart", {cartInstance, cartItem, product}},
      {"watchCartInstancesForUser:cart", {cartInstance, cartItem, product}},
      {"getCartInstanceById:cart", {cartInstance, cartItem}},
      {"findMutableCartItem:cart", {cartItem}},
      {"preSales.all", {preSale}},
      {"watchAll:preSale", {preSale}},
      {"getByCartInstanceId:preSale", {preSale}},
  };
  for (const auto& [type, expected] : table) {
    EXPECT_EQ(queryDependencies(type), expected) << type;
    // Also checks that the catalogue itself knows the name, so a misspelt entry in the table is
    // caught.
    EXPECT_NE(query_catalogue::find(type), nullptr) << type;
  }
  // One catalogue entry can carry several names, so names are added up rather than entries. An
  // order query name added without a row in the table above makes the two numbers differ and fails
  // the test.
  std::size_t names = 0;
  for (const CatalogueQuery& entry : query_catalogue::orderQueries()) names += entry.names.size();
  EXPECT_EQ(names, table.size());
}

}  // namespace
}  // namespace tarvex
