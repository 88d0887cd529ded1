// SPDX-License-Identifier: MIT
// The full snapshot, the backup replace and the backup merge, over a client
// database file of its own and, for the snapshot, the real server's snapshot
// of a seeded server database.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/daos/sales_dao.h"
#include "data/daos/steps/settings.h"
#include "network/client/snapshot_feed.h"
#include "network/server/commands/database_operations.h"
#include "network/server/commands/snapshot_pages.h"
#include "network/server/support/point_of_sale_shop.h"
#include "replica_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

// Every table a snapshot carries, with the columns compared: all but the
// apply time, the password (a replica user has none) and the permission ids
// (new on each side).
const std::vector<std::pair<std::string, std::string>> kComparedTables = {
    {"users", "id, name, role, avatar_path, created_at"},
    {"permissions", "user_id, module"},
    {"areas", "*"}, {"working_turns", "*"}, {"taxes", "*"}, {"product_categories", "*"}, {"products", "*"},
    {"currencies", "*"}, {"ingredients", "*"}, {"customers", "*"}, {"suppliers", "*"}, {"sales", "*"},
    {"sale_items", "*"}, {"purchases", "*"}, {"purchase_items", "*"}, {"sale_returns", "*"},
    {"sale_return_items", "*"}, {"expenses", "*"}, {"stock_movements", "*"}, {"mermas", "*"},
    {"app_settings", "key, value"}, {"product_ingredients", "*"}, {"user_areas", "*"}, {"exchange_rates", "*"},
    {"expense_categories", "*"}, {"fixed_expenses", "*"}, {"payment_methods", "*"}, {"cart_instances", "*"},
    {"cart_items", "*"}, {"pre_sales", "*"}, {"comandas", "*"}, {"comanda_items", "*"}, {"audit_logs", "*"},
};

// The rows of a table as text, sorted, without its `updated_at` and, for
// the settings, without the device's own keys.
std::vector<std::string> tableText(AppDatabase& db, const std::string& table, const std::string& columns) {
  // The filter "1" holds for every row, so tables other than the settings are compared whole. The
  // device's own keys are left out because the two sides may rightly differ in them.
  return tableRowsText(db, table, columns,
                       table == "app_settings" ? "key NOT IN ('themeMode', 'locale', 'printerUrl')" : "1");
}

// Adds two tables that kComparedTables lacks, the change log and the payroll settings, so a
// before-and-after comparison of one replica also notices a change there. Tests that compare
// server and client loop over kComparedTables instead, because these two are not part of what must
// match.
std::map<std::string, std::vector<std::string>> everyTable(AppDatabase& db) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [table, columns] : kComparedTables) out[table] = tableText(db, table, columns);
  out["sync_logs"] = tableText(db, "sync_logs", "id, entity_id");
  out["employee_payroll_config"] = tableText(db, "employee_payroll_config", "id, user_id");
  return out;
}

// Adds a second database beside the replica's own: tests fill `server`, read a snapshot from it,
// apply that to the client and then compare both databases table by table.
class ReplicaSnapshotTest : public ReplicaTest {
 protected:
  ReplicaSnapshotTest() : server(openDatabaseIn(folder, "server.sqlite")) {}
  // A derived destructor runs before those of its members and base, so the database is closed
  // while the folder that holds its file is still there.
  ~ReplicaSnapshotTest() override { runUntilComplete(server->close()); }

  /// A shop with sales (one line of a product since deleted), a return, a
  /// kitchen order, users with modules and areas, and shop settings.
  void seedServer() {
    // Users come first, since the permissions, the shop script and the sales below all name u1 or
    // u2.
    execOn(*server, "INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', 'pbkdf2$a', 'admin'), "
                    "('u2', 'Beto', 'pbkdf2$b', 'waiter')");
    execOn(*server, "INSERT INTO permissions (id, user_id, module) VALUES ('pm1', 'u2', 'pos'), ('pm2', 'u2', 'comandas')");
    // Ids that are used below without an insert here, such as area cocina, turn t1, product p1 and
    // pre-sale ps1, come from this shared script, so it has to run before the statements that name
    // them.
    for (const std::string& sql : pointOfSaleShopSql("u1")) execOn(*server, sql);
    execOn(*server, "INSERT INTO user_areas (id, user_id, area_id) VALUES ('ua1', 'u2', 'cocina')");
    execOn(*server, "INSERT INTO customers (id, name, phone) VALUES ('cu1', 'Carla', '555')");
    execOn(*server, "INSERT INTO products (id, name, unitary_price_sell, stock) VALUES ('p9', 'Viejo', 1, 0)");
    // The amounts agree with each other: s1 sells two units at 2.5 for 5 in total, and one unit is
    // returned, hence returned_total 2.5 here, returned_quantity 1 on line si1 and total 2.5 on
    // return r1. Sale s2 leaves customer, serving user and tax breakdown NULL, so the copying of
    // nulls is exercised too.
    execOn(*server,
           "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, customer_id, "
           "served_by_user_id, returned_total, tax_breakdown, created_at) VALUES "
           "('s1', 5, 'cash', 10, 5, 't1', 'cu1', 'u2', 2.5, '{\"items\":[{\"taxId\":\"iva\",\"name\":\"IVA\","
           "\"rate\":16.0,\"amount\":0.69}]}', 1700000100), ('s2', 1, 'cash', 1, 0, 't1', NULL, NULL, 0, NULL, 1700000200)");
    execOn(*server, "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) VALUES "
                    "('si1', 's1', 'p1', 2, 2.5, 5, 1), ('si2', 's2', 'p9', 1, 1, 1, 0)");
    execOn(*server, "DELETE FROM products WHERE id = 'p9'");  // the line keeps its sale, without product
    execOn(*server, "INSERT INTO sale_returns (id, sale_id, reason, user_id, total, created_at) VALUES "
                    "('r1', 's1', 'damaged', 'u1', 2.5, 1700000300)");
    execOn(*server, "INSERT INTO sale_return_items (id, return_id, sale_item_id, quantity) VALUES ('ri1', 'r1', 'si1', 1)");
    execOn(*server, "INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status, turn_number, priority) "
                    "VALUES ('k1', 'cocina', 'ps1', 't1', 'enPreparacion', 7, 2)");
    execOn(*server, "INSERT INTO comanda_items (id, comanda_id, product_id, quantity, notes, cart_item_id) VALUES "
                    "('ki1', 'k1', 'p1', 2, 'sin azúcar', 'ci1')");
    // businessName must reach a replica, while themeMode is one of the device's own keys and must
    // not replace the value a client has set.
    runUntilComplete(server->run({}, [](DatabaseSession& session) {
      writeSetting(session, "businessName", "Café Tarvex");
      writeSetting(session, "themeMode", "dark");
    }));
  }

  // Gives the whole snapshot as one object keyed by table, the form applyFullSync takes. The paged
  // form comes from serverPages below.
  Json serverSnapshot() {
    return runUntilComplete(
        server->run({}, [](DatabaseSession& session) { return database_operations::getAllData(session); }));
  }

  /// The server's snapshot as the server sends it, a page of at most `pageRows` rows at a time.
  std::vector<SnapshotFeed::Page> serverPages(int pageRows) {
    return runUntilComplete(server->run({}, [pageRows](DatabaseSession& session) {
      std::vector<SnapshotFeed::Page> pages;
      // One reader serves the whole loop because it remembers how far it has come; a new one for
      // each page would begin again at the first. The loop ends when next() gives no page.
      SnapshotPageReader reader({.auditLogLimit = database_operations::kAuditLogLimit});
      while (auto page = reader.next(session, pageRows)) pages.push_back({page->key, std::move(page->rows)});
      return pages;
    }));
  }

  std::shared_ptr<AppDatabase> server;
};

TEST_F(ReplicaSnapshotTest, TheServersSnapshotGivesTheReplicaTheServersRowsTableByTable) {
  seedServer();
  // Two local differences with opposite fates: the theme is the device's own and has to survive,
  // while product "local" is unknown to the server and has to disappear, or the comparison of the
  // products table fails.
  runUntilComplete(client->run({}, [](DatabaseSession& session) { writeSetting(session, "themeMode", "light"); }));
  exec("INSERT INTO products (id, name) VALUES ('local', 'Solo aquí')");

  runUntilComplete(replica.applyFullSync(serverSnapshot()));

  const auto expected = everyTable(*server);
  const auto replicated = everyTable(*client);
  // Loops over the compared tables and not over the two maps, since the maps also hold the change
  // log and payroll settings. Each failure names its table.
  for (const auto& [table, columns] : kComparedTables) EXPECT_EQ(replicated.at(table), expected.at(table)) << table;
  EXPECT_EQ(std::get<std::string>(cell("SELECT value FROM app_settings WHERE key = 'themeMode'")), "light");
  EXPECT_EQ(count("users", "password <> ''"), 0);  // no hash reaches a replica
  // The sold product was deleted on the server, so the line arrives without one and must be stored
  // with NULL instead of being refused or dropped.
  EXPECT_EQ(cell("SELECT product_id FROM sale_items WHERE id = 'si2'"), sqlite::SqlValue(nullptr));
  // On a replica updated_at is the moment of the apply, taken from the test's clock. That is why
  // the table comparison leaves the column out.
  EXPECT_EQ(std::get<std::int64_t>(cell("SELECT updated_at FROM users WHERE id = 'u1'")),
            DateTime::fromMicroseconds(clock->nowMicroseconds()).secondsSinceEpoch());
}

// The reports read a period's lines by their sale's time, which no wire
// carries: the replica derives it from the snapshot's sales and from a sale
// sent afterwards, and reads what the server reads.
TEST_F(ReplicaSnapshotTest, TheReplicasReportsOverThePeriodsLinesGiveTheServersAnswers) {
  seedServer();
  runUntilComplete(replica.applyFullSync(serverSnapshot()));
  // Sale s3 is written after the replica took its snapshot, so it can reach the client only
  // through the changes applied below. Its time is 86400 seconds, one day, after 1700000000, which
  // puts it on another day than s1 and s2.
  execOn(*server, "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) "
                  "VALUES ('s3', 7.5, 'cash', 7.5, 0, 't1', 1700086400)");
  execOn(*server, "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES "
                  "('si3', 's3', 'p1', 3, 2.5, 7.5)");
  // Despite its name this holds a whole new snapshot. It is read only to get s3 and si3 in the
  // form in which rows travel.
  const Json sale = runUntilComplete(server->run({}, [](DatabaseSession& session) {
    return database_operations::getAllData(session);
  }));
  // The order matters: the sale goes first, so that it is stored by the time its line arrives and
  // the line's time can be derived from it.
  for (const char* key : {"sales", "saleItems"}) {
    for (const Json& row : sale.at(key)) {
      if (row.at("id") == "s3") apply(OperationType::create, "sale", "s3", row);
      if (row.at("id") == "si3") apply(OperationType::create, "saleItem", "si3", row);
    }
  }

  // Puts the four reports in one tuple, so a single equality compares them all for a database and
  // a period.
  const auto reports = [](AppDatabase& db, std::optional<DateTime> from, std::optional<DateTime> to) {
    return runUntilComplete(db.run({}, [from, to](DatabaseSession& s) {
      return std::tuple(SalesDao::getProfitReportOn(s, from, to), SalesDao::profitByDayOn(s, from, to),
                        SalesDao::topProductsOn(s, from, to, 10), SalesDao::deadStockOn(s, from, to));
    }));
  };
  // Of the sales written in these tests, the open period covers s1, s2 and s3. The second, from
  // 1700000150 to 1700090000, covers s2 (1700000200) and s3 (1700086400), and the third, up to
  // 1700000150, covers s1 alone (1700000100).
  for (const auto& [from, to] : {std::pair<std::optional<DateTime>, std::optional<DateTime>>{},
                                 {DateTime::fromSeconds(1700000150), DateTime::fromSeconds(1700090000)},
                                 {DateTime::fromSeconds(1700000000), DateTime::fromSeconds(1700000150)}}) {
    const auto expected = reports(*server, from, to);
    EXPECT_EQ(reports(*client, from, to), expected);
    // Two empty reports would also be equal, so each period must really contain sales for the
    // comparison to mean something.
    EXPECT_GT(std::get<0>(expected).count, 0);
  }
}

TEST_F(ReplicaSnapshotTest, PayrollSettingsSurviveTheWipeAndThoseOfVanishedUsersAreDropped) {
  // The client knows two users and holds payroll settings for both. The snapshot below names only
  // u1, so pc1 has to outlive the replacement of the users table and pc2 has to go with its user.
  exec("INSERT INTO users (id, name, password) VALUES ('u1', 'Ana', ''), ('gone', 'Eva', '')");
  exec("INSERT INTO employee_payroll_config (id, user_id, pay_period) VALUES ('pc1', 'u1', 'monthly'), "
       "('pc2', 'gone', 'weekly')");
  // A snapshot may carry a single table; the lists that are absent cause no failure.
  const Json tables = {{"users", Json::array({{{"id", "u1"}, {"name", "Ana"}, {"role", "admin"}}})}};

  runUntilComplete(replica.applyFullSync(tables));
  EXPECT_EQ(tableText(*client, "employee_payroll_config", "id, user_id"),
            (std::vector<std::string>{"id='pc1'; user_id='u1'; "}));
  EXPECT_EQ(count("users"), 1);

  // Gives the change log one row, which the backup replace must clear. A full snapshot keeps that
  // log, as a later test shows.
  exec("INSERT INTO sync_logs (command_type, entity_id, entity_type, op_type, payload) "
       "VALUES ('create', 'x', 'product', 'create', '{}')");
  runUntilComplete(replica.applyBackup(tables));  // the same holds for a backup replace
  EXPECT_EQ(count("employee_payroll_config"), 1);
  EXPECT_EQ(count("sync_logs"), 0);
}

TEST_F(ReplicaSnapshotTest, PayrollRunsOfVanishedUsersGoWithTheirLinesSoTheResyncCommits) {
  exec("INSERT INTO users (id, name, password) VALUES ('u1', 'Ana', ''), ('gone', 'Eva', '')");
  // Run r2 belongs to the user who vanishes and is dropped even though it is paid. Its lines l2
  // and l3 must go with it, while r1 and its line l1 stay.
  exec("INSERT INTO payroll_runs (id, user_id, period_start, period_end, status) VALUES "
       "('r1', 'u1', 1, 2, 'draft'), ('r2', 'gone', 1, 2, 'paid')");
  exec("INSERT INTO payroll_items (id, run_id, concept, amount) VALUES ('l1', 'r1', 'bonus', 5), "
       "('l2', 'r2', 'bonus', 7), ('l3', 'r2', 'manual', 1)");
  const Json tables = {{"users", Json::array({{{"id", "u1"}, {"name", "Ana"}, {"role", "admin"}}})}};

  runUntilComplete(replica.applyFullSync(tables));
  EXPECT_EQ(pairsOf("SELECT id, user_id FROM payroll_runs"), "r1:u1");
  EXPECT_EQ(pairsOf("SELECT id, run_id FROM payroll_items"), "l1:r1");
}

TEST_F(ReplicaSnapshotTest, AFailingRowLeavesTheReplicaExactlyAsItWas) {
  seedServer();
  runUntilComplete(replica.applyFullSync(serverSnapshot()));
  // A row in the change log makes the comparisons below cover that table as well, as everyTable
  // includes it.
  exec("INSERT INTO sync_logs (command_type, entity_id, entity_type, op_type, payload) "
       "VALUES ('create', 'x', 'product', 'create', '{}')");
  const auto before = everyTable(*client);

  Json broken = serverSnapshot();
  // The fault is in the second sale, so a good one stands before it in the list. Whatever was
  // written before the fault was met has to be undone.
  broken["sales"][1].erase("workingTurnId");  // a required key
  EXPECT_EQ(failureOf([&] { runUntilComplete(replica.applyFullSync(broken)); }),
            "\"workingTurnId\" is required");
  EXPECT_EQ(everyTable(*client), before);

  // Two faults of shape: an object where a list of rows belongs, and a number where a row belongs.
  // Only the fact of a failure is checked, not its text, and the comparison after them covers both
  // attempts.
  Json notAList = serverSnapshot();
  notAList["comandas"] = Json::object();
  EXPECT_NE(failureOf([&] { runUntilComplete(replica.applyFullSync(notAList)); }), "no failure");
  Json notAnObject = serverSnapshot();
  notAnObject["users"].push_back(3);
  EXPECT_NE(failureOf([&] { runUntilComplete(replica.applyFullSync(notAnObject)); }), "no failure");
  EXPECT_EQ(everyTable(*client), before);

  // The failed attempts must not block later ones: a good snapshot still applies.
  runUntilComplete(replica.applyFullSync(serverSnapshot()));
  EXPECT_EQ(count("sync_logs"), 1);  // a snapshot keeps the change log
}

TEST_F(ReplicaSnapshotTest, PagesInTheServersOrderGiveTheSameReplicaAndABrokenFeedChangesNothing) {
  seedServer();
  const std::vector<SnapshotFeed::Page> pages = serverPages(1);  // children before parents, one row each
  // The second half of the test breaks the transfer at page 20, which needs clearly more pages
  // than that.
  ASSERT_GT(pages.size(), 40u);
  // All pages are queued and the feed is finished before the apply starts, so here the apply finds
  // everything it needs waiting.
  auto feed = std::make_shared<SnapshotFeed>();
  for (const auto& page : pages) feed->push(page.key, page.rows);
  feed->finish();
  std::atomic<int> applied = 0;
  // The callback receives a running count, so the last value it stored must be the number of pages
  // pushed.
  runUntilComplete(replica.applyFullSyncPages(feed, [&](int n) { applied = n; }));
  EXPECT_EQ(applied, static_cast<int>(pages.size()));
  const auto expected = everyTable(*server);
  const auto replicated = everyTable(*client);
  for (const auto& [table, columns] : kComparedTables) EXPECT_EQ(replicated.at(table), expected.at(table)) << table;

  // A transfer that breaks after some pages (the wipe and those pages done)
  // rolls back: the replica stays as it was.
  execOn(*server, "INSERT INTO customers (id, name) VALUES ('cu2', 'Dora')");
  // The server now has customer cu2, which this replica lacks, so a partly kept transfer could not
  // pass for the old state.
  const auto before = everyTable(*client);
  // This feed gets all its pages but no finish(). It ends through fail(), called from the progress
  // callback, and the failure must win although later pages are already queued.
  auto broken = std::make_shared<SnapshotFeed>();
  for (const auto& page : serverPages(1)) broken->push(page.key, page.rows);
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(replica.applyFullSyncPages(broken, [&](int n) {
                if (n == 20) broken->fail("the connection dropped");
              }));
            }),
            "Snapshot transfer broken: the connection dropped");
  EXPECT_EQ(everyTable(*client), before);
}

// In this text each list stands before the lists its rows refer to: comandaItems before comandas
// and products, comandas before preSales, and workingTurns before users. Applied in that order the
// references would have nothing to point at, so applyFullSync has to follow an order of its own.
TEST_F(ReplicaSnapshotTest, TheApplyOrderPutsReferencedRowsFirstWhateverTheMapsOrder) {
  // Lines, then their documents, then the users and turns they name.
  const Json tables = Json::parse(R"({
    "comandaItems": [{"id": "ki1", "comandaId": "k1", "productId": "p1"}],
    "comandas": [{"id": "k1", "areaId": "a1", "preSaleId": "ps1", "workingTurnId": "t1", "status": "listo"}],
    "preSales": [{"id": "ps1", "cartInstanceId": "c1", "status": "active"}],
    "cartItems": [{"id": "ci1", "cartInstanceId": "c1", "productId": "p1", "quantity": 2}],
    "cartInstances": [{"id": "c1", "userId": "u1", "name": "Mesa 1"}],
    "userAreas": [{"id": "ua1", "userId": "u1", "areaId": "a1"}],
    "saleItems": [{"id": "si1", "saleId": "s1", "productId": "p1", "quantity": 2.9}],
    "sales": [{"id": "s1", "workingTurnId": "t1", "total": 5}],
    "products": [{"id": "p1", "name": "Café"}],
    "areas": [{"id": "a1", "name": "Cocina"}],
    "workingTurns": [{"id": "t1", "openedByUserId": "u1", "startTime": "2026-01-01T08:00:00.000", "initialCash": 0}],
    "users": [{"id": "u1", "name": "Ana", "password": "never stored", "modules": ["pos", "pos", "nada", 3]}],
    "somethingElse": [1, 2]
  })");
  // The unknown list somethingElse holds plain numbers, which would be a failure in a known table.
  // Here it is passed over.
  runUntilComplete(replica.applyFullSync(tables));
  // One row in permissions is the result of four modules: "pos" counts once although it is given
  // twice, and the unknown "nada" and the number 3 are skipped.
  for (const char* table : {"comanda_items", "comandas", "pre_sales", "cart_items", "cart_instances", "user_areas",
                            "sale_items", "sales", "permissions"}) {
    EXPECT_EQ(count(table), 1) << table;
  }
  // A fractional quantity is cut and not rounded: 2.9 becomes 2.
  EXPECT_EQ(std::get<std::int64_t>(cell("SELECT quantity FROM sale_items")), 2);
  // A full snapshot ignores a password even when the row has one and stores an empty text.
  EXPECT_EQ(std::get<std::string>(cell("SELECT password FROM users")), "");
}

TEST_F(ReplicaSnapshotTest, ABackupReplaceStoresThePasswordHashesItCarries) {
  // The same key that applyFullSync drops is kept by applyBackup, so the two ways of replacing the
  // replica must not be merged without keeping this difference.
  const Json tables = {{"users", Json::array({{{"id", "u1"}, {"name", "Ana"}, {"password", "pbkdf2$kept"}}})}};
  runUntilComplete(replica.applyBackup(tables));
  EXPECT_EQ(std::get<std::string>(cell("SELECT password FROM users WHERE id = 'u1'")), "pbkdf2$kept");
}

TEST_F(ReplicaSnapshotTest, AMergeMapsMasterRowsOntoLocalOnesByBusinessKey) {
  // Ana exists on both sides under different ids, Y here and X in the backup. The local luis
  // differs from the backup's Luis only in case.
  exec("INSERT INTO users (id, name, password, role) VALUES ('Y', 'Ana', 'pbkdf2$local', 'admin'), "
       "('L', 'luis', 'pbkdf2$l', 'cashier')");
  // The turn exists only locally, and the backup's sale s1 names it, so a merge must leave local
  // rows in place for such references to hold.
  exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'Y', 1700000000, 0)");
  exec("INSERT INTO products (id, name, code) VALUES ('pa', 'Pan', 'P-1'), ('pe', 'Vacío', NULL)");
  const Json backup = Json::parse(R"({
    "users": [{"id": "X", "name": "Ana", "password": "pbkdf2$backup", "role": "manager"},
              {"id": "B", "name": "Luis", "password": "pbkdf2$b", "role": "cashier"}],
    "products": [{"id": "pb", "name": "Pan de la copia", "code": "P-1"},
                 {"id": "pn", "name": "Sin código", "code": ""}],
    "sales": [{"id": "s1", "workingTurnId": "t1", "servedByUserId": "X", "total": 3}],
    "saleItems": [{"id": "si1", "saleId": "s1", "productId": "pb", "quantity": 1}]
  })");
  runUntilComplete(replica.mergeBackup(backup));

  // For a matched user the local password stays while other columns, such as the role, take the
  // backup's value.
  EXPECT_EQ(std::get<std::string>(cell("SELECT password FROM users WHERE id = 'Y'")), "pbkdf2$local");
  EXPECT_EQ(std::get<std::string>(cell("SELECT role FROM users WHERE id = 'Y'")), "manager");
  EXPECT_EQ(count("users", "id = 'X'"), 0);
  EXPECT_EQ(count("users", "id = 'B'"), 1);  // "Luis" is not "luis"
  // Rows that named a replaced id must follow it: X becomes Y in the sale, and pb becomes pa in
  // its line, because both products have code P-1.
  EXPECT_EQ(std::get<std::string>(cell("SELECT served_by_user_id FROM sales WHERE id = 's1'")), "Y");
  EXPECT_EQ(std::get<std::string>(cell("SELECT product_id FROM sale_items WHERE id = 'si1'")), "pa");
  EXPECT_EQ(std::get<std::string>(cell("SELECT name FROM products WHERE id = 'pa'")), "Pan de la copia");
  // The three are pa, pe and the new pn. The empty code of pn does not match the NULL code of pe.
  EXPECT_EQ(count("products"), 3);  // an empty code matches nothing, nothing local is deleted
}

}  // namespace
}  // namespace tarvex::testing
