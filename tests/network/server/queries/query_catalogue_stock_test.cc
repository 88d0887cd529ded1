// SPDX-License-Identifier: MIT
// The live queries of stock movements and waste records: their rows, order
// and filters, and the entity types that re-run them.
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

// Seconds of a local date-time, as created_at stores it.
std::int64_t at(const char* local) { return DateTime::parse(local).secondsSinceEpoch(); }

// Starts with a single user, and each test adds its own movements or waste records, so the
// expected lists depend only on rows inserted in that test.
class StockQueriesTest : public testing::ServerDatabaseTest {
 protected:
  StockQueriesTest() { exec("INSERT INTO users (id, name, password) VALUES ('u1', 'Ana', 'h')"); }

  Json query(const std::string& type, Json params = Json::object()) {
    // Copies of the arguments and of the clock go to the worker with the lambda, so it holds no
    // reference to this call's variables.
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  // Returns the message of the failure the query raises, so tests can compare the exact text a
  // caller would get.
  std::string failure(const std::string& type, Json params) {
    return testing::failureOf([&] { query(type, params); });
  }
  static Json ids(const Json& rows) {
    Json out = Json::array();
    for (const Json& row : rows) out.push_back(row["id"]);
    return out;
  }

  // The entity id, the reason text and the user are fixed, because the tests vary just the kind of
  // stock, the type of movement, the quantity and the time. The id e1 has no product or ingredient
  // behind it here.
  void movement(const char* id, const char* entityType, const char* movementType, double quantity, const char* when) {
    exec("INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, reason, user_id, "
         "created_at) VALUES (?, ?, 'e1', ?, ?, 'Conteo', 'u1', ?)",
         {std::string(id), std::string(entityType), std::string(movementType), quantity, at(when)});
  }
  // An absent description is stored as NULL rather than as empty text, so the search cases also
  // run over records without one.
  void merma(const char* id, const char* entityType, const char* reason, double quantity,
             std::optional<std::string> description, const char* when) {
    exec("INSERT INTO mermas (id, entity_type, entity_id, reason, quantity, description, user_id, created_at) "
         "VALUES (?, ?, 'e1', ?, ?, ?, 'u1', ?)",
         {std::string(id), std::string(entityType), std::string(reason), quantity,
          description ? sqlite::SqlValue(*description) : sqlite::SqlValue(nullptr), at(when)});
  }
};

TEST_F(StockQueriesTest, MovementsWholeAndFiltered) {
  movement("m1", "product", "in_", 5, "2024-05-01T09:00:00");
  movement("m2", "ingredient", "out", 2, "2024-05-02T09:00:00");
  movement("m3", "product", "adjustment", -1, "2024-05-03T09:00:00");

  for (const char* type : {"stockMovements.all", "watchAll:stockMovement"}) {
    Json all = ids(query(type));  // in no particular order
    // Sorting first makes the comparison independent of the order in which the rows arrive.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (Json{"m1", "m2", "m3"})) << type;
  }
  const Json rows = query("watchAllMovements:stockMovement");
  // Unlike the two whole lists above, this query promises an order: newest first.
  EXPECT_EQ(ids(rows), (Json{"m3", "m2", "m1"}));
  EXPECT_EQ(rows[2], Json::parse(R"({"id":"m1","entityType":"product","entityId":"e1","movementType":"in_",
      "quantity":5.0,"reason":"Conteo","userId":"u1","workingTurnId":null,"createdAt":"2024-05-01T09:00:00.000"})"));

  // Movement types are lenient: "in" stands for in_, and an unknown or empty name leaves the list
  // unfiltered. A date without a time is accepted as well: from 2024-05-02 on, only m3 is an
  // adjustment.
  const std::vector<std::pair<Json, Json>> cases = {
      {{{"movementType", "in"}}, {"m1"}},  // the short form of in_
      {{{"movementType", "in_"}}, {"m1"}},
      {{{"movementType", "out"}}, {"m2"}},
      {{{"movementType", "sideways"}}, {"m3", "m2", "m1"}},  // unknown: no filter
      {{{"movementType", ""}}, {"m3", "m2", "m1"}},
      {{{"startDate", "2024-05-02T09:00:00"}, {"endDate", "2024-05-03T09:00:00"}}, {"m3", "m2"}},  // both inclusive
      {{{"startDate", nullptr}, {"endDate", "2024-05-01T09:00:00"}}, {"m1"}},
      {{{"startDate", "2024-05-02"}, {"movementType", "adjustment"}}, {"m3"}},
  };
  for (const auto& [params, expected] : cases) {
    EXPECT_EQ(ids(query("watchAllMovements:stockMovement", params)), expected) << params.dump();
  }
}

TEST_F(StockQueriesTest, WasteRecordsWholeFilteredAndTotalled) {
  // r1 and r2 share a day and r3 and r4 the same instant, so the rows exercise the daily sums as
  // well as the tie in the ordering.
  merma("r1", "product", "damaged", 2, "Caja rota", "2024-05-01T10:00:00");
  merma("r2", "ingredient", "expired", 4, std::nullopt, "2024-05-01T18:00:00");
  merma("r3", "product", "damaged", 1, "golpe", "2024-05-03T08:00:00");
  merma("r4", "product", "other", 0.5, std::nullopt, "2024-05-03T08:00:00");

  EXPECT_EQ(ids(query("mermas.all")), (Json{"r4", "r3", "r2", "r1"}));  // a tie goes by id, latest first
  EXPECT_EQ(query("watchAll:merma"), query("mermas.all"));
  // The last row is r1, the oldest, and its reason comes back under the name it was stored with.
  EXPECT_EQ(query("mermas.all")[3]["reason"], "damaged");

  // An unknown reason narrows the list to "other", so "whatever" finds r4, while an unknown
  // movement type above filters nothing. Several filters must hold together: r1 and r3 are both
  // damaged products, and the search for "golpe" leaves r3.
  const std::vector<std::pair<Json, Json>> cases = {
      {{{"reason", "damaged"}}, {"r3", "r1"}},
      {{{"reason", "whatever"}}, {"r4"}},  // an unknown reason reads as other
      {{{"entityType", "ingredient"}}, {"r2"}},
      {{{"searchQuery", "rota"}}, {"r1"}},
      {{{"searchQuery", "expir"}}, {"r2"}},  // the reason's stored name counts too
      {{{"startDate", "2024-05-01T00:00:00"}, {"endDate", "2024-05-01T23:59:59"}}, {"r2", "r1"}},
      {{{"reason", "damaged"}, {"entityType", "product"}, {"searchQuery", "golpe"}}, {"r3"}},
  };
  for (const auto& [params, expected] : cases) {
    EXPECT_EQ(ids(query("watchAllMermas:merma", params)), expected) << params.dump();
  }
  // An unknown kind of stock and an empty search switch their filter off.
  EXPECT_EQ(query("watchAllMermas:merma", Json{{"entityType", "box"}, {"searchQuery", ""}}).size(), 4u);

  // The first day adds 2 + 4 = 6 and the third 1 + 0.5 = 1.5. The day between them has no waste
  // and gets no row, so a chart must fill such gaps itself.
  EXPECT_EQ(query("watchMermasByDay:merma"), Json::parse(R"([{"date":"2024-05-01T00:00:00.000","total":6.0},
      {"date":"2024-05-03T00:00:00.000","total":1.5}])"));
  EXPECT_EQ(query("watchMermasByDay:merma", Json{{"startDate", "2024-05-02T00:00:00"}}),
            Json::parse(R"([{"date":"2024-05-03T00:00:00.000","total":1.5}])"));
  // Reasons go by total, not by number of records: the single expired record of 4 stands before
  // the two damaged ones, 2 + 1 = 3.
  EXPECT_EQ(query("watchMermasByReason:merma"), Json::parse(R"([{"reason":"expired","total":4.0,"count":1},
      {"reason":"damaged","total":3.0,"count":2},{"reason":"other","total":0.5,"count":1}])"));
  // Noon of 1 May keeps r1 of 10:00 and cuts off r2 of 18:00, so the bound is compared with the
  // time and not just the day.
  EXPECT_EQ(query("watchMermasByReason:merma", Json{{"endDate", "2024-05-01T12:00:00"}}),
            Json::parse(R"([{"reason":"damaged","total":2.0,"count":1}])"));
}

TEST_F(StockQueriesTest, DateParametersOfTheWrongKindFail) {
  // These four names must report bad dates with the same words, so the loop holds them to one pair
  // of messages. The type is streamed to tell which one differs.
  for (const char* type : {"watchAllMovements:stockMovement", "watchAllMermas:merma", "watchMermasByDay:merma",
                           "watchMermasByReason:merma"}) {
    EXPECT_EQ(failure(type, Json{{"startDate", 5}}), "\"startDate\" must be a date text, not number") << type;
    EXPECT_EQ(failure(type, Json{{"endDate", "tomorrow"}}), "\"endDate\" is not a date: tomorrow") << type;
  }
  // Text parameters are checked by kind too: a number is not turned into text to search for.
  EXPECT_EQ(failure("watchAllMermas:merma", Json{{"searchQuery", 3}}), "\"searchQuery\" must be a text, not number");
  // An unknown text is tolerated as a movement type, but a boolean is not: leniency covers the
  // value, not its JSON type.
  EXPECT_EQ(failure("watchAllMovements:stockMovement", Json{{"movementType", false}}),
            "\"movementType\" must be a text, not boolean");
}

TEST(StockQueryDependencies, EachNameRerunsOnItsListedTypes) {
  using enum EntityType;
  // Each name depends on its own records alone, so a change to a product or an ingredient does not
  // re-run these queries.
  const std::vector<std::pair<const char*, std::vector<EntityType>>> table = {
      {"stockMovements.all", {stockMovement}},        {"watchAll:stockMovement", {stockMovement}},
      {"watchAllMovements:stockMovement", {stockMovement}}, {"mermas.all", {merma}},
      {"watchAll:merma", {merma}},                    {"watchAllMermas:merma", {merma}},
      {"watchMermasByDay:merma", {merma}},            {"watchMermasByReason:merma", {merma}},
  };
  for (const auto& [name, types] : table) EXPECT_EQ(queryDependencies(name), types) << name;
}

}  // namespace
}  // namespace tarvex
