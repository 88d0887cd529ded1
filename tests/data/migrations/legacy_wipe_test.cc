// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/database/migrations/legacy_dump.h"
#include "data/migrations/migration_fixture.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/statement.h"
#include "support/file_contents.h"

namespace tarvex::testing {
namespace {

class LegacyWipeTest : public MigrationTest {
 protected:
  std::string dumpPath() const { return folder() + "/zuvin_legacy_v23_backup.json"; }
  std::string dumpText() const { return testing::readFile(dumpPath()); }
};

TEST_F(LegacyWipeTest, DumpsEveryOldTableInCreateOrderThenCreatesTheCurrentSchema) {
  buildOldFile(23);
  openWithAppDatabase();

  const auto dump = nlohmann::ordered_json::parse(dumpText());
  EXPECT_EQ(dump["formatVersion"], 1);
  EXPECT_TRUE(dump["exportedAt"].is_string());
  std::vector<std::string> tables;
  for (const auto& [name, rows] : dump["tables"].items()) tables.push_back(name);
  // The old file's current tables in create order; kitchen orders, payment
  // methods and the other later tables were not in it, nor is a table of its own.
  const std::vector<std::string> expected = {
      "areas",          "products",        "ingredients",       "product_ingredients",
      "users",          "permissions",     "working_turns",     "currencies",
      "customers",      "sales",           "sale_items",        "cart_instances",
      "cart_items",     "stock_movements", "app_settings",      "purchases",
      "purchase_items", "sale_returns",    "sale_return_items", "suppliers",
      "expenses",       "expense_categories", "audit_logs",     "exchange_rates",
      "user_areas",     "sync_logs"};
  EXPECT_EQ(tables, expected);

  const auto& product = dump["tables"]["products"][0];
  EXPECT_EQ(product["id"], "p1");
  EXPECT_EQ(product["images"], "AP8Q");  // bytes 00 FF 10
  EXPECT_EQ(product.begin().key(), "id");
  EXPECT_EQ(dump["tables"]["users"][0]["password"], "hash-a");
  EXPECT_EQ(dump["tables"]["sales"].size(), 2u);
  EXPECT_EQ(dump["tables"]["customers"], nlohmann::ordered_json::array());

  struct stat info {};
  ASSERT_EQ(stat(dumpPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Wiped and created at 57; the foreign table stays; defaults seeded.
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM legacy_notes"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payment_methods"), 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 16);
  sqlite::Connection db = connect();
  SchemaShape shape = schemaShape(db);
  shape.objects.erase({"table", "legacy_notes", "legacy_notes"});
  shape.columns.erase("legacy_notes");
  EXPECT_TRUE(shape == freshShape()) << describeDifferences(freshShape(), shape);
}

// A wipe interrupted after its dump is repeated at the next opening over what
// is left, and another old file may be opened in the same folder later: each
// dump keeps a name of its own, the first is never replaced.
TEST_F(LegacyWipeTest, ALaterWipeDumpsUnderANewNameAndKeepsTheEarlierDump) {
  buildOldFile(23);
  openWithAppDatabase();
  const std::string first = dumpText();
  ASSERT_NE(first.find("\"products\""), std::string::npos);

  connect().exec("PRAGMA user_version = 5");
  connect().exec("INSERT INTO products (id, name) VALUES ('second-file', 'Otro')");
  openWithAppDatabase();
  EXPECT_EQ(dumpText(), first);
  const std::string secondText = testing::readFile(folder() + "/zuvin_legacy_v23_backup-2.json");
  EXPECT_NE(secondText.find("second-file"), std::string::npos);
  EXPECT_EQ(count("PRAGMA user_version"), 57);
}

// A kill after the dump but before the wipe committed: the next opening
// finds the same rows and keeps the dump it has instead of writing another.
TEST_F(LegacyWipeTest, AWipeTriedAgainOverTheSameDataKeepsItsFirstDump) {
  buildOldFile(23);
  {
    sqlite::Connection old = connect();
    migrations::backupLegacyDataBeforeWipe(old, folder());
  }
  const std::string first = dumpText();
  ASSERT_NE(first.find("\"products\""), std::string::npos);

  openWithAppDatabase();
  EXPECT_EQ(dumpText(), first);
  EXPECT_FALSE(std::filesystem::exists(folder() + "/zuvin_legacy_v23_backup-2.json"));
  EXPECT_EQ(count("PRAGMA user_version"), 57);
}

// A kill while the dump was written leaves its temporary file; the next
// opening removes it, but not one that a live writer still holds, nor any
// other file.
TEST_F(LegacyWipeTest, TheNextOpeningRemovesUnfinishedDumpsOnly) {
  const std::string stale = folder() + "/zuvin_legacy_v23_backup.json.Ab3xYz";
  const std::string beingWritten = folder() + "/zuvin_legacy_v23_backup.json.Qq9kLm";
  const std::string others[] = {folder() + "/zuvin_legacy_v23_backup.json", folder() + "/zuvin_legacy_v23_backup.json.old.txt",
                                folder() + "/notes.txt"};
  for (const std::string& path : others) std::ofstream(path) << "{}";
  std::ofstream(stale) << "{\"formatVersion\": 1, \"tab";
  const int writer = open(beingWritten.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  openWithAppDatabase();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(beingWritten));
  for (const std::string& path : others) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  close(writer);
}

TEST_F(LegacyWipeTest, TheWipeGoesOnWhenTheDumpCannotBeWritten) {
  buildOldFile(23);
  const std::string blocked = folder() + "/not-a-folder";
  std::ofstream(blocked) << "x";
  testing::openWithAppDatabase(dbPath(), blocked);
  EXPECT_EQ(count("PRAGMA user_version"), 57);
  EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
  EXPECT_TRUE(dumpText().empty());
}

TEST(JsonSafeRow, WritesBlobsAsBase64AndGivesNonFiniteRealsAText) {
  sqlite::Connection db = sqlite::Connection::openInMemory();
  sqlite::Statement query(db,
                          "SELECT 'a' AS t, 7 AS i, 1.5 AS r, NULL AS n, X'FFFE' AS b, 9e999 AS inf, "
                          "-9e999 AS neg");
  const auto rows = sqlite::QueryRow::readAll(query);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(migrations::jsonSafeRow(rows[0]).dump(),
            R"({"t":"a","i":7,"r":1.5,"n":null,"b":"//4=","inf":"Infinity","neg":"-Infinity"})");
}

}  // namespace
}  // namespace tarvex::testing
