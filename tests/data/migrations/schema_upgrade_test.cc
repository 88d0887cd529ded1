// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "data/database/migrations/schema_ops.h"
#include "data/migrations/migration_fixture.h"
#include "data/sqlite/exception.h"
#include "data/sqlite/statement.h"

namespace tarvex::testing {
namespace {

class UpgradeFromVersion : public MigrationTest, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradeFromVersion, ArrivesAtTheCurrentSchemaWithItsRows) {
  const int version = GetParam();
  buildOldFile(version);
  openWithAppDatabase();

  EXPECT_EQ(count("PRAGMA user_version"), 57);
  {
    sqlite::Connection db = connect();
    const SchemaShape shape = schemaShape(db);
    EXPECT_TRUE(shape == freshShape()) << describeDifferences(freshShape(), shape);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);

  // Catalogue: codes became optional, stock real, images kept.
  EXPECT_EQ(text("SELECT code FROM products WHERE id = 'p1'"), "<null>");
  EXPECT_EQ(text("SELECT code FROM products WHERE id = 'p2'"), "P-2");
  EXPECT_EQ(text("SELECT typeof(stock) || ' ' || stock FROM products WHERE id = 'p1'"), "real 5.0");
  EXPECT_EQ(text("SELECT hex(images) FROM products WHERE id = 'p1'"), "00FF10");
  EXPECT_EQ(text("SELECT code FROM ingredients WHERE id = 'i1'"), "<null>");
  EXPECT_EQ(count("SELECT COUNT(*) FROM product_ingredients"), 1);

  // Sales name their payment method by id; a text that names none is kept.
  const std::string cash = version >= 36
                               ? "pm-cash"
                               : text("SELECT id FROM payment_methods WHERE label = 'Efectivo'");
  EXPECT_EQ(text("SELECT payment_method FROM sales WHERE id = 's1'"), cash);
  EXPECT_EQ(text("SELECT payment_method FROM sales WHERE id = 's2'"), "efectivo-viejo");
  EXPECT_EQ(count("SELECT returned_quantity FROM sale_items WHERE id = 'si1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payment_methods"), 4);

  // The kitchen order of a sale keeps its turn; an order without a sale
  // survives only where it already had a turn, and its line goes with it.
  EXPECT_EQ(text("SELECT working_turn_id FROM comandas WHERE id = 'c1'"), "t1");
  EXPECT_EQ(text("SELECT s.sale_id FROM comandas c JOIN pre_sales s ON s.id = c.pre_sale_id "
                 "WHERE c.id = 'c1'"),
            "s1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items WHERE id = 'ci1'"), 1);
  const int survives = version >= 32 ? 1 : 0;
  EXPECT_EQ(count("SELECT COUNT(*) FROM comandas WHERE id = 'c2'"), survives);
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items WHERE id = 'ci2'"), survives);

  // Users, carts, settings and the change log are untouched but for the grant.
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions WHERE user_id = 'admin'"), 7);
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions WHERE user_id = 'cashier'"), 0);
  EXPECT_EQ(text("SELECT password FROM users WHERE id = 'admin'"), "hash-a");
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_items WHERE cart_instance_id = 'cart1'"), 1);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'businessName'"), "Cafe Tarvex");
  if (version < 48) {
    EXPECT_EQ(text("SELECT group_concat(op_type) FROM (SELECT op_type FROM sync_logs ORDER BY id)"),
              "create,update");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 16);
}

INSTANTIATE_TEST_SUITE_P(OldVersions, UpgradeFromVersion,
                         ::testing::Values(24, 25, 30, 34, 36, 41, 45, 50, 51, 56));

TEST_F(MigrationTest, AFailedStepLeavesTheFileAsItWasAndTheNextOpeningCompletes) {
  buildOldFile(36);
  // An index on the old PIN column makes step 45 fail, after nine steps ran.
  connect().exec("CREATE INDEX idx_users_pin ON users (pin)");

  EXPECT_THROW(openWithAppDatabase(), sqlite::Exception);
  EXPECT_EQ(count("PRAGMA user_version"), 36);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('payment_methods') WHERE name = 'key'"), 1);
  EXPECT_EQ(text("SELECT payment_method FROM sales WHERE id = 's1'"), "cash");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%\\_new' ESCAPE '\\'"), 0);

  connect().exec("DROP INDEX idx_users_pin");
  openWithAppDatabase();
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  EXPECT_EQ(text("SELECT payment_method FROM sales WHERE id = 's1'"), "pm-cash");
  sqlite::Connection db = connect();
  EXPECT_TRUE(schemaShape(db) == freshShape()) << describeDifferences(freshShape(), schemaShape(db));
}

// Files left by a rebuild that stopped between its statements (builds that
// ran them one by one): with both tables, the partial copy is discarded; with
// only the copy, it becomes the table.
TEST_F(MigrationTest, LeftOverRebuildTablesAreSettled) {
  buildOldFile(50);
  {
    sqlite::Connection db = connect();
    db.exec("CREATE TABLE products_new (id TEXT NOT NULL PRIMARY KEY, name TEXT)");
    db.exec("INSERT INTO products_new (id, name) VALUES ('p1', 'partial')");
  }
  openWithAppDatabase();
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 2);
  EXPECT_EQ(text("SELECT name FROM products WHERE id = 'p1'"), "Cafe");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%\\_new' ESCAPE '\\'"), 0);
}

TEST_F(MigrationTest, ACopyLeftAloneTakesThePlaceOfItsDroppedTable) {
  buildOldFile(51);
  connect().exec("ALTER TABLE ingredients RENAME TO ingredients_new");
  openWithAppDatabase();
  EXPECT_EQ(text("SELECT name FROM ingredients WHERE id = 'i1'"), "Leche");
  EXPECT_EQ(text("SELECT code FROM ingredients WHERE id = 'i1'"), "<null>");
  sqlite::Connection db = connect();
  EXPECT_TRUE(schemaShape(db) == freshShape()) << describeDifferences(freshShape(), schemaShape(db));
}

// An older writer that crashed between dropping a table and renaming its
// copy left only the copy; the file must open and upgrade.
struct LoneCopyCase {
  int version;
  const char* table;
  const char* key;  // a column whose values do not depend on the run (seeded rows get new ids)
};

class LoneCopyAtVersion : public MigrationTest, public ::testing::WithParamInterface<LoneCopyCase> {};

TEST_P(LoneCopyAtVersion, TakesThePlaceOfItsTableAndTheUpgradeCompletes) {
  const LoneCopyCase c = GetParam();
  buildOldFile(c.version);
  const std::string table = c.table;
  const std::string key = c.key;
  const std::string idsSql =
      "SELECT group_concat(" + key + ", ',') FROM (SELECT " + key + " FROM " + table + " ORDER BY " + key + ")";
  // The same file upgraded without the accident, for comparison.
  const std::string intact = dbPath() + ".intact";
  std::filesystem::copy_file(dbPath(), intact);
  connect().exec("ALTER TABLE " + table + " RENAME TO " + table + "_new");

  openWithAppDatabase();
  testing::openWithAppDatabase(intact, folder());
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  sqlite::Connection upgradedIntact(intact, sqlite::OpenMode::readOnly);
  sqlite::Statement expected(upgradedIntact, idsSql);
  ASSERT_TRUE(expected.step());
  EXPECT_EQ(text(idsSql), expected.columnText(0));
  sqlite::Connection db = connect();
  EXPECT_TRUE(schemaShape(db) == freshShape()) << describeDifferences(freshShape(), schemaShape(db));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LoneCopyAtVersion,
                         ::testing::Values(LoneCopyCase{26, "comandas", "id"}, LoneCopyCase{30, "comandas", "id"},
                                           LoneCopyCase{36, "payment_methods", "label"}));

TEST_F(MigrationTest, AFailedRebuildLeavesTheOldTableAndNoCopy) {
  sqlite::Connection db(dbPath(), sqlite::OpenMode::readWriteCreate);
  db.exec("CREATE TABLE things (id TEXT NOT NULL PRIMARY KEY, name TEXT NULL)");
  db.exec("INSERT INTO things VALUES ('a', 'first'), ('b', NULL)");
  const migrations::TableRebuild rebuild{
      "things", {"id TEXT NOT NULL PRIMARY KEY", "name TEXT NOT NULL"}, {"id", "name"}, {"id", "name"}, {}};

  EXPECT_THROW(migrations::rebuildTable(db, rebuild), sqlite::Exception);
  EXPECT_FALSE(migrations::tableExists(db, "things_new"));
  {
    sqlite::Statement rows(db, "SELECT COUNT(*) FROM things");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.columnInt64(0), 2);
  }

  db.exec("UPDATE things SET name = 'second' WHERE id = 'b'");
  migrations::rebuildTable(db, rebuild);
  EXPECT_EQ(migrations::columnNames(db, "things"), (std::vector<std::string>{"id", "name"}));
  EXPECT_FALSE(migrations::tableExists(db, "things_new"));
}

TEST_F(MigrationTest, AVersionAboveTheCurrentOneIsLeftAloneAndRecordedAs57) {
  openWithAppDatabase();
  connect().exec("PRAGMA user_version = 60");
  openWithAppDatabase();
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  sqlite::Connection db = connect();
  EXPECT_TRUE(schemaShape(db) == freshShape());
}

}  // namespace
}  // namespace tarvex::testing
