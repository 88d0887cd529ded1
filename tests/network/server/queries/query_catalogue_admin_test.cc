// SPDX-License-Identifier: MIT
// The live queries of working turns, the audit log, settings and users, and
// the snapshot's paged audit read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "network/server/commands/database_operations.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Runs catalogue queries by their wire name against a fresh test database. Rows are written with
// plain SQL, so each test controls the timestamps and ids that decide the order of the answers.
class QueryCatalogueAdminTest : public testing::ServerDatabaseTest {
 protected:
  // The type, the parameters and the server's time are copied into the job, so it reads nothing
  // from the fixture while it runs on the worker.
  Json query(const std::string& type, Json params = Json::object()) {
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  std::string failure(const std::string& type, Json params) {
    return testing::failureOf([&] { query(type, params); });
  }
  // Reduces the rows to one column, so a single comparison checks which rows came back, how many,
  // and in what order.
  static Json field(const Json& rows, const char* key) {
    Json out = Json::array();
    for (const Json& row : rows) out.push_back(row[key]);
    return out;
  }
  static std::vector<std::string> keysOf(const Json& row) {
    std::vector<std::string> keys;
    for (const auto& item : row.items()) keys.push_back(item.key());
    return keys;
  }
  // Every user gets a stored password, so the later checks that rows have no password key run
  // against users that do have one. createdAt is in epoch seconds.
  void user(const std::string& id, const std::string& name, const std::string& role, int createdAt) {
    exec("INSERT INTO users (id, name, password, role, created_at) VALUES (?, ?, 'pbkdf2:x', ?, ?)",
         {id, name, role, std::int64_t{createdAt}});
  }
  void auditEntry(const std::string& id, const std::string& action, const std::string& entityType,
                  std::int64_t createdAt, const std::string& details = "", const std::string& userId = "ana") {
    exec("INSERT INTO audit_logs (id, action, entity_type, details, user_id, created_at) VALUES (?, ?, ?, ?, ?, ?)",
         {id, action, entityType, details, userId, createdAt});
  }
};

TEST_F(QueryCatalogueAdminTest, WorkingTurnsOfExistingOpenersLatestStartFirst) {
  user("ana", "Ana", "admin", 1);
  user("bruno", "Bruno", "cashier", 2);
  // An open turn is one whose end_time is NULL; a closed one ends an hour after its start.
  const auto turn = [&](const char* id, const char* opener, const DateTime& start, bool open) {
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) VALUES (?, ?, ?, ?, 10)",
         {std::string(id), std::string(opener), start.secondsSinceEpoch(),
          open ? sqlite::SqlValue(nullptr) : sqlite::SqlValue(start.secondsSinceEpoch() + 3600)});
  };
  // The starts sit on the edges the filters below test: tuesdayNight begins late on 5 March, and
  // wednesday at the first instant of 6 March, just past an end date of 5 March.
  turn("monday", "ana", localTime(2024, 3, 4, 9, 0), false);
  turn("tuesdayNight", "bruno", localTime(2024, 3, 5, 22, 0), true);
  turn("wednesday", "ana", localTime(2024, 3, 6, 0, 0), false);
  exec("PRAGMA foreign_keys = OFF");
  turn("orphan", "gone", localTime(2024, 3, 5, 10, 0), false);
  exec("PRAGMA foreign_keys = ON");

  for (const char* type : {"workingTurns.all", "watchAll:workingTurn"}) {
    const Json rows = query(type);
    // By its start the orphan would stand between tuesdayNight and monday; it is missing because
    // its opener has no user row.
    EXPECT_EQ(field(rows, "id"), (Json{"wednesday", "tuesdayNight", "monday"})) << type;
    EXPECT_FALSE(rows[0].contains("userName")) << type;
  }
  for (const char* type : {"workingTurns.active", "getOpenTurn:workingTurn", "watchOpenTurn:workingTurn"}) {
    EXPECT_EQ(field(query(type), "id"), (Json{"tuesdayNight"})) << type;
  }

  const Json all = query("watchWorkingTurns:workingTurn");
  ASSERT_EQ(all.size(), 3u);
  // Only this query adds the opener's name, as the last key of the row. Row 1 is tuesdayNight,
  // opened by Bruno.
  EXPECT_EQ(keysOf(all[1]).back(), "userName");
  EXPECT_EQ(field(all, "userName"), (Json{"Ana", "Bruno", "Ana"}));
  struct Case {
    const char* what;
    Json params;
    Json ids;
  };
  // Expected ids are listed latest start first. In the first case the end date says 08:00 on 5
  // March, yet the turn begun at 22:00 that day is kept and the one begun at 00:00 on 6 March is
  // not. In the one-day case both monday and tuesdayNight fall inside the dates, and isOpen =
  // false then drops the open one.
  const Case cases[] = {
      {"an end date's whole local day, also at 08:00",
       {{"endDate", "2024-03-05T08:00:00"}},
       {"tuesdayNight", "monday"}},
      {"start inclusive", {{"startDate", "2024-03-05T22:00:00"}}, {"wednesday", "tuesdayNight"}},
      {"open only", {{"isOpen", true}}, {"tuesdayNight"}},
      {"closed only, one day",
       {{"isOpen", false}, {"startDate", "2024-03-04T00:00:00"}, {"endDate", "2024-03-05T00:00:00"}},
       {"monday"}},
      {"null is no filter", {{"isOpen", nullptr}, {"startDate", nullptr}}, {"wednesday", "tuesdayNight", "monday"}},
  };
  for (const Case& c : cases) EXPECT_EQ(field(query("watchWorkingTurns:workingTurn", c.params), "id"), c.ids) << c.what;
  // A parameter of the wrong type fails the query with a message naming it; the text "true" is
  // neither converted nor ignored.
  EXPECT_EQ(failure("watchWorkingTurns:workingTurn", {{"isOpen", "true"}}), "\"isOpen\" must be a boolean, not string");
  EXPECT_EQ(failure("watchWorkingTurns:workingTurn", {{"startDate", 5}}), "\"startDate\" must be a date text, not number");

  // Ending the last open turn leaves an empty list, not a null or an error.
  exec("UPDATE working_turns SET end_time = start_time + 60 WHERE id = 'tuesdayNight'");
  EXPECT_EQ(query("workingTurns.active"), Json::array());
}

TEST_F(QueryCatalogueAdminTest, AuditListsAreNewestFirstAndCutAtTheLimit) {
  user("ana", "Ana", "admin", 1);
  user("bruno", "Bruno", "cashier", 2);
  // Entry eN is written at second 1000 + N, so a higher number is newer. Even numbers belong to
  // ana (53 entries) and odd ones to bruno (52).
  for (int i = 0; i < 105; ++i)
    auditEntry("e" + std::to_string(i), "update", "product", 1000 + i, "", i % 2 == 0 ? "ana" : "bruno");

  for (const char* type : {"auditLogs.all", "watchAll:auditLog", "watchAllLogs:auditLog"}) {
    const Json rows = query(type);
    ASSERT_EQ(rows.size(), 100u) << type;
    EXPECT_EQ(rows.front()["id"], "e104") << type;
    // Of e0 to e104 the 100 newest are e104 down to e5; the five oldest are cut.
    EXPECT_EQ(rows.back()["id"], "e5") << type;
    // A fractional limit is cut down to its whole part, 5.9 to 5.
    EXPECT_EQ(query(type, {{"limit", 5.9}}).size(), 5u) << type;
    EXPECT_EQ(query(type, {{"limit", 1000}}).size(), 100u) << "a client asking for more gets the 100 newest: " << type;
    // SQLite reads a negative LIMIT as no limit at all, so the value cannot be passed through
    // unchanged.
    EXPECT_EQ(query(type, {{"limit", -1}}), Json::array()) << "a negative limit is not the whole log: " << type;
  }
  // The limit counts bruno's entries alone. Were it applied before the user filter, the three
  // newest, e104 to e102, would leave only e103.
  EXPECT_EQ(field(query("getByUser:auditLog", {{"userId", "bruno"}, {"limit", 3}}), "id"), (Json{"e103", "e101", "e99"}));
  EXPECT_EQ(query("getByUser:auditLog", {{"userId", "bruno"}}).size(), 52u);
  // Without a userId the query matches nobody; it does not fall back to the whole log.
  EXPECT_EQ(query("getByUser:auditLog"), Json::array());
  // Bruno now has 252 entries, enough to show that the cap of 100 holds for this query too. His 52
  // above were too few to reach it.
  for (int i = 105; i < 305; ++i) auditEntry("e" + std::to_string(i), "update", "product", 1000 + i, "", "bruno");
  EXPECT_EQ(query("getByUser:auditLog", {{"userId", "bruno"}, {"limit", 500}}).size(), 100u);
}

// For a session that may not see pay the service sets the parameter: each
// audit read leaves the entries about pay out before its limit, so a page of
// one is the newest entry the session may see, not an empty page.
TEST_F(QueryCatalogueAdminTest, WithoutPayTheAuditReadsLeaveItsEntriesOutBeforeTheLimit) {
  user("ana", "Ana", "admin", 1);
  auditEntry("tax", "create", "tax", 1000);
  auditEntry("run", "create", "payrollRun", 2000);
  auditEntry("line", "create", "payrollItem", 3000);
  auditEntry("config", "update", "payrollConfig", 4000);
  // One set of parameters serves all five queries; userId is there for getByUser, and every entry
  // belongs to ana, so it excludes nothing.
  const Json without{{"withoutPayroll", true}, {"limit", 1}, {"userId", "ana"}};
  for (const char* type : {"auditLogs.all", "watchAll:auditLog", "watchAllLogs:auditLog", "getByUser:auditLog",
                           "getPage:auditLog"}) {
    EXPECT_EQ(field(query(type, without), "id"), Json{"tax"}) << type;
    // Without the flag the same page of one holds the newest entry, which is about pay, so the
    // line above passes because of the filter and not because such entries are missing.
    EXPECT_EQ(field(query(type, {{"limit", 1}, {"userId", "ana"}}), "id"), Json{"config"}) << type;
  }
}

TEST_F(QueryCatalogueAdminTest, FilteredAuditListAppliesTheGivenFilters) {
  user("ana", "Ana", "admin", 1);
  user("bruno", "Bruno", "cashier", 2);
  const auto at = [](int day, int hour) { return localTime(2024, 3, day, hour, 0).secondsSinceEpoch(); };
  auditEntry("made", "create", "product", at(4, 9), "Cola", "ana");
  auditEntry("sold", "sale", "sale", at(5, 9), "Venta 7", "bruno");
  auditEntry("signedIn", "login", "auth", at(5, 12), "", "ana");
  auditEntry("paid", "sale", "payrollRun", at(6, 9), "Pago", "bruno");

  struct Case {
    const char* what;
    Json params;
    Json ids;
  };
  // Expected ids are newest first. "PAY" finds payrollRun through its entity type whatever the
  // case, as the details say only "Pago". In the dates case signedIn lies exactly on the end
  // date's 12:00 and is kept. An empty action or search means no filter, while an empty userId is
  // still compared and matches no entry.
  const Case cases[] = {
      {"action", {{"action", "sale"}}, {"paid", "sold"}},
      {"an unknown action filters by create", {{"action", "nothing"}}, {"made"}},
      {"an empty action is no filter", {{"action", ""}}, {"paid", "signedIn", "sold", "made"}},
      {"user", {{"userId", "ana"}}, {"signedIn", "made"}},
      {"the empty user matches nobody", {{"userId", ""}}, Json::array()},
      {"search in entity type or details", {{"searchQuery", "PAY"}}, {"paid"}},
      {"empty search is no filter", {{"searchQuery", ""}, {"limit", 2}}, {"paid", "signedIn"}},
      {"dates", {{"startDate", "2024-03-05T00:00:00"}, {"endDate", "2024-03-05T12:00:00"}}, {"signedIn", "sold"}},
      {"all together",
       {{"action", "sale"}, {"userId", "bruno"}, {"searchQuery", "venta"}, {"endDate", "2024-03-05T23:00:00"}},
       {"sold"}},
  };
  for (const Case& c : cases) EXPECT_EQ(field(query("watchAllLogs:auditLog", c.params), "id"), c.ids) << c.what;
  EXPECT_EQ(query("auditLogs.all")[0]["action"], "sale");
  // Text that is not a date fails the query instead of dropping the filter, which would return
  // more entries than were asked for.
  EXPECT_EQ(failure("watchAllLogs:auditLog", {{"endDate", "mañana"}}), "\"endDate\" is not a date: mañana");
}

TEST_F(QueryCatalogueAdminTest, SettingsNeverCarryDeviceLocalKeys) {
  exec("DELETE FROM app_settings");  // the open-time maintenance's own marks
  exec("INSERT INTO app_settings (key, value) VALUES ('themeMode', 'dark'), ('businessName', 'Tarvex'), "
       "('locale', 'es'), ('currency', 'USD'), ('printerUrl', 'ipp://x')");
  const Json shared = Json::parse(R"([{"key":"businessName","value":"Tarvex"},{"key":"currency","value":"USD"}])");
  for (const char* type : {"appSettings.all", "watchAll:appSetting", "getAllSettings:appSetting"})
    EXPECT_EQ(query(type), shared) << type;

  EXPECT_EQ(query("getSetting:appSetting", {{"key", "currency"}}), Json::parse(R"([{"key":"currency","value":"USD"}])"));
  // themeMode and printerUrl are in the table, but asking for them by name answers exactly like a
  // key that does not exist. The lookup is case-sensitive, so "Currency" does not find currency.
  for (const char* key : {"themeMode", "printerUrl", "missing", "Currency"})
    EXPECT_EQ(query("getSetting:appSetting", {{"key", key}}), Json::array()) << key;
  EXPECT_EQ(query("getSetting:appSetting"), Json::array());
}

TEST_F(QueryCatalogueAdminTest, UsersWithModulesAndAreasNeverWithPasswords) {
  // A yes-or-no query answers with one row holding the result, even when there are no users; an
  // empty list would not mean false.
  for (const char* type : {"hasUsers:user", "hasAdmin:user"})
    EXPECT_EQ(query(type), Json::parse(R"([{"result":false}])")) << type;
  EXPECT_EQ(query("users.withModules"), Json::array());

  user("ana", "Ana", "cashier", 1);
  // The upper-case name lets the lower-case search for "bru" show that case is ignored. Created
  // later than ana, bruno comes first in the lists below, which is not the order of the names.
  user("bruno", "BRUNO", "waiter", 2);
  EXPECT_EQ(query("hasUsers:user"), Json::parse(R"([{"result":true}])"));
  EXPECT_EQ(query("hasAdmin:user"), Json::parse(R"([{"result":false}])"));
  exec("UPDATE users SET role = 'admin' WHERE id = 'ana'");
  EXPECT_EQ(query("hasAdmin:user"), Json::parse(R"([{"result":true}])"));

  exec("INSERT INTO permissions (id, user_id, module) VALUES ('p1', 'ana', 'settings'), ('p2', 'ana', 'pos')");
  for (const char* type : {"users.withModules", "watchAll:user"}) {
    const Json rows = query(type);
    EXPECT_EQ(field(rows, "id"), (Json{"bruno", "ana"})) << type;
    // A user without permissions gets an empty list of modules, not a missing key or null.
    EXPECT_EQ(field(rows, "modules"), (Json{Json::array(), Json{"settings", "pos"}})) << type;
    for (const Json& row : rows) EXPECT_FALSE(row.contains("password")) << type;
  }
  const Json found = query("searchByName:user", {{"query", "bru"}});
  EXPECT_EQ(field(found, "id"), (Json{"bruno"}));
  EXPECT_FALSE(found[0].contains("password"));
  // The search finds ana, who holds two modules, yet the list is empty: searchByName does not load
  // modules, so its rows cannot be used to tell what a user may open.
  EXPECT_EQ(field(query("searchByName:user", {{"query", "AN"}}), "modules"), (Json{Json::array()}));
  EXPECT_EQ(field(query("searchByName:user"), "id"), (Json{"bruno", "ana"}));

  Json modules = query("getModulesForUser:user", {{"userId", "ana"}});
  // Sorting by module keeps the comparison from depending on the order in which the permission
  // rows are returned.
  std::sort(modules.begin(), modules.end(), [](const Json& a, const Json& b) { return a["module"] < b["module"]; });
  EXPECT_EQ(modules, Json::parse(R"([{"userId":"ana","module":"pos"},{"userId":"ana","module":"settings"}])"));
  EXPECT_EQ(query("getModulesForUser:user", {{"userId", "bruno"}}), Json::array());

  // No user is assigned to the bar, so a query that returned every area instead of the user's own
  // would fail here.
  exec("INSERT INTO areas (id, name) VALUES ('kitchen', 'Cocina'), ('bar', 'Barra')");
  exec("INSERT INTO user_areas (id, user_id, area_id) VALUES ('ua1', 'bruno', 'kitchen')");
  for (const char* type : {"getAreasForUser:user", "userAreas.byUser"}) {
    EXPECT_EQ(query(type, {{"userId", "bruno"}}), Json::parse(R"([{"id":"kitchen","name":"Cocina"}])")) << type;
    EXPECT_EQ(query(type), Json::array()) << type;
  }
}

TEST(QueryDependencies, EachAdministrationQueryRerunsOnItsListedTypes) {
  using enum EntityType;
  // The lists are compared as vectors, so the order of the types counts too: the two area queries
  // depend on the same three types but list them differently.
  const std::vector<std::pair<const char*, std::vector<EntityType>>> table = {
      {"workingTurns.all", {workingTurn}},
      {"watchAll:workingTurn", {workingTurn}},
      {"workingTurns.active", {workingTurn}},
      {"getOpenTurn:workingTurn", {workingTurn}},
      {"watchOpenTurn:workingTurn", {workingTurn}},
      {"watchWorkingTurns:workingTurn", {workingTurn, user}},
      {"auditLogs.all", {auditLog}},
      {"watchAll:auditLog", {auditLog}},
      {"watchAllLogs:auditLog", {auditLog}},
      {"getByUser:auditLog", {auditLog}},
      {"getPage:auditLog", {auditLog}},
      {"appSettings.all", {appSetting}},
      {"watchAll:appSetting", {appSetting}},
      {"getAllSettings:appSetting", {appSetting}},
      {"getSetting:appSetting", {appSetting}},
      {"users.withModules", {user}},
      {"watchAll:user", {user}},
      {"searchByName:user", {user}},
      {"hasUsers:user", {user}},
      {"hasAdmin:user", {user}},
      {"getModulesForUser:user", {user}},
      {"getAreasForUser:user", {user, userArea, area}},
      {"userAreas.byUser", {userArea, area, user}},
  };
  for (const auto& [type, rerunOn] : table) EXPECT_EQ(queryDependencies(type), rerunOn) << type;
}

// The snapshot reads the log a page at a time; across pages and inside one
// second it gives the same list as one newest-first statement.
TEST_F(QueryCatalogueAdminTest, SnapshotAuditLogCrossesPagesInsideOneSecond) {
  // 7919 shares no factor with 2500, so each id from e0 to e2499 occurs once, out of step with
  // time. Three entries share each second: i = 0, 1, 2 give e0, e419 and e838, all at 5000, which
  // must read back as e838, e419, e0.
  exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2499) "
       "INSERT INTO audit_logs (id, action, entity_type, created_at) "
       "SELECT printf('e%d', (i * 7919) % 2500), 'update', 'product', 5000 + i / 3 FROM n");
  // Both lists are read in one job on the same session, so they describe the same state of the
  // log.
  const auto [snapshot, expected] = onWorker([](DatabaseSession& session) {
    Json ids = Json::array();
    for (const auto& row : session.select("SELECT id FROM audit_logs ORDER BY created_at DESC, id DESC"))
      ids.push_back(std::get<std::string>(row.at(0)));
    return std::make_pair(database_operations::getAllData(session)["auditLogs"], std::move(ids));
  });
  ASSERT_EQ(expected.size(), 2500u);
  EXPECT_EQ(field(snapshot, "id"), expected);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// A client reads the whole log a page at a time, each page after the last
// entry of the one before: entries of one second split across pages and an
// entry written between two pages lose or repeat nothing.
TEST_F(QueryCatalogueAdminTest, AuditLogPagesFollowEachOtherToTheEndOfTheLog) {
  // Four entries share a second and a page holds seven, so pages end in the middle of a second:
  // the first takes two entries of second 5012, four of 5011 and one of 5010. Ids are padded to
  // two digits so that their text order is also their numeric order.
  exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
       "INSERT INTO audit_logs (id, action, entity_type, created_at) "
       "SELECT printf('e%02d', (i * 17) % 50), 'update', 'product', 5000 + i / 4 FROM n");
  // Read before the paging begins, so the entry inserted after the first page is not expected.
  const Json expected = onWorker([](DatabaseSession& session) {
    Json ids = Json::array();
    for (const auto& row : session.select("SELECT id FROM audit_logs ORDER BY created_at DESC, id DESC"))
      ids.push_back(std::get<std::string>(row.at(0)));
    return ids;
  });
  Json read = Json::array();
  Json params = {{"limit", 7}};
  // Fifty entries make seven full pages and an eighth with one entry. The bound of 20 only ends
  // the loop if the position ever stopped advancing.
  for (int pages = 0; pages < 20; ++pages) {
    const Json page = query("getPage:auditLog", params);
    for (const Json& row : page) read.push_back(row["id"]);
    // A page counted by offset would shift by one after this insert and repeat an entry; a page
    // that starts after a known entry does not move.
    if (pages == 0)  // newer than every page still to read
      exec("INSERT INTO audit_logs (id, action, entity_type, created_at) VALUES ('newest', 'update', 'product', 9000)");
    // A page shorter than the limit marks the end of the log.
    if (page.size() < 7) break;
    // The time alone cannot say where to go on, since a page may stop among entries of the same
    // second; the id settles the place within it.
    params = {{"limit", 7}, {"afterCreatedAt", page.back()["createdAt"]}, {"afterId", page.back()["id"]}};
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(query("getPage:auditLog", {{"limit", 0}}), Json::array());
}

}  // namespace
}  // namespace tarvex
