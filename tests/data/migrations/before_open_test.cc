// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "data/migrations/migration_fixture.h"
#include "data/sqlite/statement.h"

namespace tarvex::testing {
namespace {

class BeforeOpenTest : public MigrationTest {
 protected:
  // Every row of every table, as text, table by table.
  std::string allRows() {
    // Reads through a connection of its own, which is gone when the function returns and so
    // doesn't stay open across the next opening.
    sqlite::Connection db = connect();
    std::string out;
    // Tables are sorted by name and rows by rowid, so two dumps of the same content are equal as
    // strings.
    sqlite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (tables.step()) {
      const std::string table = tables.columnText(0);
      sqlite::Statement rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
      out += "[" + table + "]\n";
      while (rows.step()) {
        for (int i = 0; i < rows.columnCount(); ++i) {
          out += (rows.isNull(i) ? std::string("NULL") : rows.columnText(i)) + "|";
        }
        out += "\n";
      }
    }
    return out;
  }
  void exec(const std::string& sql) { connect().exec(sql); }
};

TEST_F(BeforeOpenTest, ANewFileIsSeededOnceAndASecondOpeningChangesNothing) {
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 16);
  EXPECT_EQ(text("SELECT group_concat(label, ',') FROM (SELECT label FROM payment_methods ORDER BY sort_order)"),
            "Efectivo,Tarjeta,Transferencia,Cuenta casa");
  // 36 characters is the length of a UUID written with its hyphens.
  EXPECT_EQ(count("SELECT length(id) FROM payment_methods WHERE label = 'Efectivo'"), 36);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = '_expense_icon_repair_v1'"), "true");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 16);

  // Comparing the dump of every table catches a second seeding as well as a changed time or id,
  // which row counts would miss.
  const std::string before = allRows();
  openWithAppDatabase();
  EXPECT_EQ(allRows(), before);
  EXPECT_EQ(count("SELECT icon_code FROM payment_methods WHERE label = 'Cuenta casa'"), 58136);
}

TEST_F(BeforeOpenTest, AnUpgradedFileOpenedAgainChangesNothing) {
  buildOldFile(30);
  // The first opening upgrades the file and may change it; the dump is taken after that, so only
  // the second opening is under test.
  openWithAppDatabase();
  const std::string before = allRows();
  openWithAppDatabase();
  EXPECT_EQ(allRows(), before);
}

// The reports read the sales of a period and their lines from these
// alone; a file from before them gets them at its first opening, and loses
// the narrower index of the sales by time that the figures' one replaces.
TEST_F(BeforeOpenTest, AnOlderFileGetsTheReportsCoveringIndexes) {
  // Lists an index's columns in key order. The inner query sorts them first, because group_concat
  // joins rows in the order it receives them.
  const auto columns = [this](const std::string& index) {
    return text("SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info('" + index +
                "') ORDER BY seqno)");
  };
  buildOldFile(30);
  openWithAppDatabase();
  EXPECT_EQ(columns("tarvex_sales_created_figures"),
            "created_at,id,total,tax_amount,returned_total,payment_method,served_by_user_id");
  EXPECT_EQ(columns("tarvex_sales_method_figures"), "payment_method,created_at,total,returned_total");
  EXPECT_EQ(columns("tarvex_sale_items_sale_lines"), "sale_id,product_id,quantity,returned_quantity,total");
  // Puts the narrower index back by hand. Its two columns are the first two of
  // tarvex_sales_created_figures, so the wider one serves the same lookups, and the next opening
  // has to drop it.
  exec("CREATE INDEX tarvex_sales_created_id ON sales (created_at, id)");
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tarvex_sales_created_id'"), 0);
}

// A stored line gets its sale's time at the file's first opening; from then
// on a line, or a sale whose lines were written first, brings it itself, and a
// line without its sale has none (it belongs to no period).
TEST_F(BeforeOpenTest, ALineCarriesItsSalesTimeFromTheFirstOpeningOn) {
  buildOldFile(56);
  // Gives the existing sale a known time before the upgrade, so the value copied to its line can
  // be recognised.
  exec("UPDATE sales SET created_at = 1700000100 WHERE id = 's1'");
  {
    sqlite::Connection db = connect();  // foreign keys off: lines before or without their sale
    db.exec("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES ('gone', 'nowhere', 1, 1, 1)");
  }
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT sold_at FROM sale_items WHERE id = 'si1'"), 1700000100);
  EXPECT_EQ(text("SELECT sold_at FROM sale_items WHERE id = 'gone'"), "<null>");
  EXPECT_EQ(text("SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info("
                 "'tarvex_sale_items_sold_lines') ORDER BY seqno)"),
            "sold_at,sale_id,product_id,quantity,returned_quantity,total");

  // The sale is already there, so the line takes its time on insertion.
  exec("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES ('si2', 's1', 1, 1, 1)");
  // The line comes before its sale. It has no time to take yet and gets one when the sale is
  // inserted by the next statement.
  exec("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES ('early', 's3', 1, 1, 1)");
  exec("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) VALUES "
       "('s3', 1, 'cash', 1, 0, 't1', 1700000300)");
  EXPECT_EQ(count("SELECT sold_at FROM sale_items WHERE id = 'si2'"), 1700000100);
  EXPECT_EQ(count("SELECT sold_at FROM sale_items WHERE id = 'early'"), 1700000300);
  exec("UPDATE sales SET created_at = 1700000400 WHERE id = 's3'");
  // Moving a line to another sale has to bring that sale's time with it, not keep the old one.
  exec("UPDATE sale_items SET sale_id = 's3' WHERE id = 'si2'");
  // By id the order is early, si1, si2. The first follows the changed time of s3, the second keeps
  // that of s1, and the third was moved to s3.
  EXPECT_EQ(text("SELECT group_concat(sold_at, ',') FROM (SELECT sold_at FROM sale_items "
                 "WHERE id IN ('si1', 'si2', 'early') ORDER BY id)"),
            "1700000400,1700000100,1700000400");
}

TEST_F(BeforeOpenTest, ADeletedOrRenamedDefaultCategoryDoesNotComeBackAtTheNextOpening) {
  openWithAppDatabase();
  exec("DELETE FROM expense_categories WHERE name = 'Rent'");
  exec("UPDATE expense_categories SET name = 'Luz y agua' WHERE name = 'Utilities'");
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories WHERE name IN ('Rent', 'Utilities')"), 0);
  // Sixteen were seeded and one was deleted; the renamed one still counts, so 15 remain. A 16th or
  // 17th would be a default that came back.
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 15);
}

TEST_F(BeforeOpenTest, AnUpgradeSeedsTheDefaultCategoriesTheFileLacks) {
  buildOldFile(30);
  // Unlike a file that is already current, one being upgraded does get its missing defaults, even
  // if the category had been deleted.
  exec("DELETE FROM expense_categories WHERE name = 'Rent'");
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories WHERE name = 'Rent'"), 1);
}

TEST_F(BeforeOpenTest, TheIconRepairRunsOnceUnderItsFlag) {
  openWithAppDatabase();
  // Three cases for the repair: a wrong icon and colour, no icon at all, and a changed colour
  // beside an untouched icon. Only the first is put right; the other two keep their colours, 6 and
  // 7.
  exec("UPDATE expense_categories SET icon_code = 1, color_value = 5 WHERE name = 'Taxes'");
  exec("UPDATE expense_categories SET icon_code = NULL, color_value = 6 WHERE name = 'Rent'");
  exec("UPDATE expense_categories SET color_value = 7 WHERE name = 'Other'");
  // The flag was set at the first opening; without it the repair runs once more.
  exec("DELETE FROM app_settings WHERE key = '_expense_icon_repair_v1'");
  openWithAppDatabase();
  EXPECT_EQ(text("SELECT icon_code || ' ' || color_value FROM expense_categories WHERE name = 'Taxes'"),
            "62191 4292030255");
  EXPECT_EQ(text("SELECT color_value FROM expense_categories WHERE name = 'Rent'"), "6");
  EXPECT_EQ(text("SELECT color_value FROM expense_categories WHERE name = 'Other'"), "7");
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = '_expense_icon_repair_v1'"), "true");

  // The flag is back by now, so an icon changed after the repair is kept.
  exec("UPDATE expense_categories SET icon_code = 2 WHERE name = 'Taxes'");
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT icon_code FROM expense_categories WHERE name = 'Taxes'"), 2);
}

TEST_F(BeforeOpenTest, PaymentMethodsSharingALabelAreMergedIntoTheFirstBySortOrder) {
  openWithAppDatabase();
  // The id of the built-in method is generated for each file, so it has to be read rather than
  // written into the test.
  const std::string builtIn = text("SELECT id FROM payment_methods WHERE label = 'Tarjeta'");
  // tj-c has the lowest sort order but the latest creation time and is inserted last, so it can
  // win only by sort order.
  exec("INSERT INTO payment_methods (id, label, sort_order, created_at) VALUES "
       "('tj-b', 'Tarjeta', 1, 4000000000), ('tj-c', 'Tarjeta', 0, 4000000001)");
  exec("INSERT INTO users (id, name, password) VALUES ('u', 'u', 'h')");
  exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t', 'u', 1, 0)");
  // One sale for each of the three methods. After the merge all must point to the survivor, or two
  // would refer to a method that no longer exists.
  exec("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id) VALUES "
       "('s1', 1, '" + builtIn + "', 1, 0, 't'), ('s2', 1, 'tj-b', 1, 0, 't'), ('s3', 1, 'tj-c', 1, 0, 't')");
  openWithAppDatabase();
  EXPECT_EQ(text("SELECT group_concat(id) FROM payment_methods WHERE label = 'Tarjeta'"), "tj-c");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE payment_method = 'tj-c'"), 3);
}

TEST_F(BeforeOpenTest, AdministratorsWithoutAnyPermissionGetEveryModule) {
  openWithAppDatabase();
  // One administrator without permissions, one who gets a single permission below, and a manager
  // without any. Only the first may be filled up.
  exec("INSERT INTO users (id, name, password, role) VALUES ('a1', 'a1', 'h', 'admin'), "
       "('a2', 'a2', 'h', 'admin'), ('m', 'm', 'h', 'manager')");
  exec("INSERT INTO permissions (id, user_id, module) VALUES ('p', 'a2', 'pos')");
  openWithAppDatabase();
  EXPECT_EQ(text("SELECT group_concat(module) FROM (SELECT module FROM permissions WHERE user_id = 'a1' "
                 "ORDER BY rowid)"),
            "dashboard,pos,inventory,reports,management,settings,comandas");
  EXPECT_EQ(count("SELECT length(id) FROM permissions WHERE user_id = 'a1' LIMIT 1"), 32);
  // A single permission counts as a deliberate choice, so nothing is added to it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions WHERE user_id = 'a2'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions WHERE user_id = 'm'"), 0);
}

TEST_F(BeforeOpenTest, DuplicateKitchenOrderLinesOnlyHoldBackTheirUniqueIndex) {
  buildOldFile(56);
  // The old file already has a line for this order and product, so a unique index over the two
  // columns cannot be built.
  exec("INSERT INTO comanda_items (id, comanda_id, product_id, quantity) VALUES ('ci3', 'c1', 'p1', 1)");
  openWithAppDatabase();
  // The failure must stay confined to that one index: the version still advances, another index is
  // created and the administrator still gets all seven modules.
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_comanda_items_comanda_product'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_products_category_id'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions WHERE user_id = 'admin'"), 7);

  // With the duplicate gone, the next opening tries again and succeeds, although the file is
  // already at the current version.
  exec("DELETE FROM comanda_items WHERE id = 'ci3'");
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_comanda_items_comanda_product'"), 1);
}

TEST_F(BeforeOpenTest, TablesMissingFromACurrentFileAreCreated) {
  openWithAppDatabase();
  // The file's version is already current, so no upgrade step would bring the tables back; the
  // opening itself has to notice that they are absent.
  exec("DROP TABLE working_turn_inventory_snapshots");
  exec("DROP TABLE protected_mutation_receipts");
  openWithAppDatabase();
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('working_turn_inventory_snapshots', "
                  "'protected_mutation_receipts')"),
            2);
}

}  // namespace
}  // namespace tarvex::testing
