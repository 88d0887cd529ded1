// SPDX-License-Identifier: MIT
#include "data/migrations/migration_fixture.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "data/database/app_database.h"
#include "data/database/migrations/schema_migrations.h"
#include "data/migrations/old_schema.h"
#include "data/sqlite/statement.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// The "now" default is written two ways (the declarations and the raw rebuilds).
std::string normalizedDefault(sqlite::Statement& info, int column) {
  // SQLite reports a column without a declared default as SQL NULL, while DEFAULT NULL and DEFAULT
  // '' come back as text, so the marker keeps the three cases apart.
  if (info.isNull(column)) return "<none>";
  std::string value = info.columnText(column);
  // Both "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))" and "(cast(strftime('%s', 'now')
  // as integer))" contain this text and become the same marker, so a rebuilt table compares equal.
  if (value.find("strftime('%s'") != std::string::npos) return "<now>";
  return value;
}

// The table is checked as well as the column because areas, taxes and other tables also have
// icon_code and color_value, whose defaults must still be compared.
bool rebuiltDefault(const std::string& table, const std::string& column) {
  return table == "payment_methods" && (column == "icon_code" || column == "color_value");
}

}  // namespace

SchemaShape schemaShape(sqlite::Connection& db) {
  SchemaShape shape;
  std::vector<std::string> tables;
  sqlite::Statement master(db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
  while (master.step()) {
    shape.objects.emplace(master.columnText(0), master.columnText(1), master.columnText(2));
    if (master.columnText(0) == "table") tables.push_back(master.columnText(1));
  }
  for (const std::string& table : tables) {
    sqlite::Statement info(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.step()) {
      const std::string column = info.columnText(0);
      // A fixed marker stands in for the two exempt defaults, while the type, NOT NULL and key
      // position of those columns are still compared.
      const std::string dflt = rebuiltDefault(table, column) ? "<either>" : normalizedDefault(info, 3);
      // areas.active, for example, gives "INTEGER NOT NULL default 1 pk 0". The pk number counts
      // from 1 within the key, so product_ingredients has columns with pk 1 and pk 2.
      std::string facts = info.columnText(1) + (info.columnInt64(2) ? " NOT NULL" : " NULL") +
                          " default " + dflt + " pk " + info.columnText(4);
      shape.columns[table][info.columnText(0)] = facts;
    }
    sqlite::Statement keys(db, "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
    keys.bind(1, table);
    while (keys.step()) {
      // A typical entry is "area_id -> areas(id) on delete SET NULL". A reference without an ON
      // DELETE clause reads NO ACTION, and a table without references gets no entry in the map.
      shape.foreignKeys[table].insert(keys.columnText(0) + " -> " + keys.columnText(1) + "(" +
                                      keys.columnText(2) + ") on delete " + keys.columnText(3));
    }
  }
  return shape;
}

std::string describeDifferences(const SchemaShape& expected, const SchemaShape& actual) {
  std::ostringstream out;
  for (const auto& object : expected.objects) {
    if (!actual.objects.count(object)) out << "missing " << std::get<0>(object) << " " << std::get<1>(object) << "\n";
  }
  for (const auto& object : actual.objects) {
    if (!expected.objects.count(object)) out << "extra " << std::get<0>(object) << " " << std::get<1>(object) << "\n";
  }
  for (const auto& [table, columns] : expected.columns) {
    const auto found = actual.columns.find(table);
    // A table absent from the actual shape was already reported by the object pass, so its columns
    // are not listed one by one.
    if (found == actual.columns.end()) continue;
    for (const auto& [column, facts] : columns) {
      const auto other = found->second.find(column);
      if (other == found->second.end()) {
        out << table << "." << column << " missing\n";
      } else if (other->second != facts) {
        out << table << "." << column << ": expected " << facts << ", got " << other->second << "\n";
      }
    }
    for (const auto& [column, facts] : found->second) {
      if (!columns.count(column)) out << table << "." << column << " extra: " << facts << "\n";
    }
  }
  for (const auto& [table, keys] : expected.foreignKeys) {
    const auto found = actual.foreignKeys.find(table);
    // This empty set has to outlive the reference below, which binds to it when the actual table
    // has no foreign keys. Every expected key is then reported as lacking.
    const std::set<std::string> none;
    const auto& other = found == actual.foreignKeys.end() ? none : found->second;
    for (const auto& key : keys) {
      if (!other.count(key)) out << table << " lacks foreign key " << key << "\n";
    }
    for (const auto& key : other) {
      if (!keys.count(key)) out << table << " has extra foreign key " << key << "\n";
    }
  }
  return out.str();
}

std::string makeTempFolder() {
  GError* error = nullptr;
  char* made = g_dir_make_tmp("tarvex-migration-XXXXXX", &error);
  if (made == nullptr) throw std::runtime_error(error ? error->message : "no temporary folder");
  // The string from GLib is copied before it is freed, since g_dir_make_tmp hands ownership of it
  // to the caller.
  std::string folder = made;
  g_free(made);
  return folder;
}

void MigrationTest::SetUp() { folder_ = makeTempFolder(); }

void MigrationTest::TearDown() {
  std::error_code ignored;
  // Passing an error code keeps a failed removal from throwing out of the teardown and failing the
  // test.
  std::filesystem::remove_all(folder_, ignored);
}

// The tables come first, then the rows that refer to them, and the version last. A new SQLite file
// has user_version 0, so without the last step the opening would not see an old file of this
// version.
void MigrationTest::buildOldFile(int version) {
  sqlite::Connection db(dbPath(), sqlite::OpenMode::readWriteCreate);
  for (const std::string& sql : oldSchemaStatements(version)) db.exec(sql);
  for (const std::string& sql : oldRowsStatements(version)) db.exec(sql);
  db.setUserVersion(version);
}

void openWithAppDatabase(const std::string& path, const std::string& folder) {
  AppDatabase::Options options;
  options.path = path;
  options.hooks = std::make_unique<SchemaMigrations>(folder);
  options.setTemporaryDirectory = false;
  AppDatabase database(std::move(options));
  // The exception is held until the close has run, because rethrowing from the catch block would
  // skip it and leave the database open while the test goes on.
  std::exception_ptr failure;
  try {
    runUntilComplete(database.customSelect("SELECT 1"), std::chrono::seconds(30));
  } catch (...) {
    failure = std::current_exception();
  }
  runUntilComplete(database.close());
  if (failure) std::rethrow_exception(failure);
}

const SchemaShape& MigrationTest::freshShape() {
  // The static is set once, by the first caller. If the lambda throws, it stays unset and the next
  // call tries again.
  static const SchemaShape shape = [] {
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/my_database.sqlite";
    // The qualification is needed: inside the class the plain name finds the member without
    // parameters, which hides the free function.
    testing::openWithAppDatabase(path, folder);
    SchemaShape made;
    {
      // The connection lives in its own block so that it is closed before the folder is removed.
      sqlite::Connection db(path, sqlite::OpenMode::readOnly);
      made = schemaShape(db);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return made;
  }();
  return shape;
}

std::string MigrationTest::text(const std::string& sql) {
  // A new connection for each call reads what is committed in the file, not the state of a
  // connection kept from before the upgrade.
  sqlite::Connection db = connect();
  sqlite::Statement query(db, sql);
  if (!query.step()) return "<none>";
  if (query.isNull(0)) return "<null>";
  return query.columnText(0);
}

std::int64_t MigrationTest::count(const std::string& sql) {
  sqlite::Connection db = connect();
  sqlite::Statement query(db, sql);
  // A COUNT cannot give -1, so a query without a row cannot pass for an empty table.
  return query.step() ? query.columnInt64(0) : -1;
}

}  // namespace tarvex::testing
