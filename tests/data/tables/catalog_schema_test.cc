// SPDX-License-Identifier: MIT
// A fresh database holds the 39 tables in create order, and the catalog,
// finance and administration tables match their documented columns: type,
// NOT NULL, default, key position, references with their delete rule, UNIQUE
// columns, boolean CHECKs and the one AUTOINCREMENT key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

using sqlite::QueryRow;
using sqlite::SqlValue;

// Compared as plain text with the default that SQLite reports, so spacing, case and quotes must
// match the schema exactly. strftime gives the seconds since 1970 as text and the CAST turns them
// into an integer.
constexpr const char* kNow = "CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)";

// Compared entry by entry with the tables of a new database, so a new table belongs at the
// position where it is created, not simply at the end. Of these 39 names, 26 are described column
// by column in kCatalogTables; the other 13, such as sales and customers, are checked here by name
// and position only.
const std::vector<std::string> kCreateOrder = {
    "areas", "taxes", "product_categories", "products", "ingredients", "product_ingredients", "users",
    "permissions", "working_turns", "currencies", "customers", "sales", "sale_items", "cart_instances",
    "cart_items", "stock_movements", "app_settings", "purchases", "purchase_items", "sale_returns",
    "sale_return_items", "suppliers", "expenses", "expense_categories", "audit_logs", "exchange_rates",
    "pre_sales", "comandas", "comanda_items", "user_areas", "sync_logs", "mermas", "fixed_expenses",
    "payment_methods", "working_turn_inventory_snapshots", "employee_payroll_config", "payroll_runs",
    "payroll_items", "protected_mutation_receipts",
};

struct ExpectedColumn {
  const char* name;
  const char* type;
  bool notNull;
  const char* sqlDefault;  // as PRAGMA table_info reports it; nullptr for none
  int keyPosition;         // 1-based position in the primary key, 0 outside it
};

// One foreign key. The referenced column is not kept, because the test requires it to be "id" for
// every reference.
struct ExpectedReference {
  std::string from;
  std::string table;
  // The rule in SQLite's own words: "CASCADE", "SET NULL", or "NO ACTION", which is also what
  // SQLite reports when the schema names no rule.
  std::string onDelete;
  // Lets a test compare two whole lists at once, including their length and order.
  bool operator==(const ExpectedReference&) const = default;
};

// Everything the parameterized tests expect of one table. The entries below fill it by position,
// and uniqueColumns and booleanColumns have the same type, so swapping those two lists still
// compiles and shows up only as a failing test.
struct ExpectedTable {
  std::string name;
  // In the order the table declares them; the test compares position by position.
  std::vector<ExpectedColumn> columns;
  // In the order the table declares them, since the test turns SQLite's reversed list around
  // before comparing.
  std::vector<ExpectedReference> references;
  // Columns with a UNIQUE constraint of their own, in any order because both sides are sorted
  // before comparing. The primary key is not listed here.
  std::vector<std::string> uniqueColumns;
  // Columns limited to 0 and 1 by a CHECK. The table may hold no other CHECK, because their number
  // is compared too.
  std::vector<std::string> booleanColumns;
  // True for a key declared on its own column with AUTOINCREMENT, false for a key declared in a
  // separate PRIMARY KEY (...) clause.
  bool autoIncrementKey;
};

// GoogleTest prints values through this operator when a comparison fails, for example "area_id ->
// areas ON DELETE SET NULL"; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const ExpectedReference& r) {
  return out << r.from << " -> " << r.table << " ON DELETE " << r.onDelete;
}
// The name is enough to find the entry in a failure report, and it keeps the printed test
// parameter short.
std::ostream& operator<<(std::ostream& out, const ExpectedTable& t) { return out << t.name; }

// Each entry lists columns, references, unique columns, boolean columns and the key form, in that
// order, so an empty {} has a meaning only by its place. A schema change to one of these tables
// must be made here as well: a new column goes at the position it has in the table, a new boolean
// column also into the boolean list, and a new UNIQUE column also into the unique list. The tables
// follow the order of kCreateOrder, though no test depends on that.
const std::vector<ExpectedTable> kCatalogTables = {
    {"areas",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"description", "TEXT", false, nullptr, 0},
         {"icon_code", "INTEGER", false, nullptr, 0},
         {"color_value", "INTEGER", false, nullptr, 0},
         {"active", "INTEGER", true, "1", 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {},
     {},
     {"active"},
     false},
    {"taxes",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"rate", "REAL", true, "0.0", 0},
         {"is_active", "INTEGER", true, "1", 0},
         {"start_date", "INTEGER", false, nullptr, 0},
         {"end_date", "INTEGER", false, nullptr, 0},
         {"note", "TEXT", false, nullptr, 0},
         {"icon_code", "INTEGER", false, nullptr, 0},
         {"color_value", "INTEGER", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {},
     {},
     {"is_active"},
     false},
    {"product_categories",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"icon_code", "INTEGER", false, nullptr, 0},
         {"color_value", "INTEGER", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {},
     {"name"},
     {},
     false},
    {"products",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"code", "TEXT", false, nullptr, 0},
         {"unitary_price_buy", "REAL", true, "0.0", 0},
         {"unitary_price_sell", "REAL", true, "0.0", 0},
         {"stock", "REAL", true, "0.0", 0},
         {"stock_min", "INTEGER", true, "0", 0},
         {"description", "TEXT", false, nullptr, 0},
         {"images", "BLOB", false, nullptr, 0},
         {"area_id", "TEXT", false, nullptr, 0},
         {"tax_id", "TEXT", false, nullptr, 0},
         {"category_id", "TEXT", false, nullptr, 0},
         {"active", "INTEGER", true, "1", 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {{"area_id", "areas", "SET NULL"}, {"tax_id", "taxes", "SET NULL"}, {"category_id", "product_categories", "SET NULL"}},
     {"code"},
     {"active"},
     false},
    {"ingredients",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"code", "TEXT", false, nullptr, 0},
         {"unitary_price_buy", "REAL", true, nullptr, 0},
         {"stock", "REAL", true, nullptr, 0},
         {"stock_min", "REAL", true, nullptr, 0},
         {"description", "TEXT", false, nullptr, 0},
         {"images", "BLOB", false, nullptr, 0},
         {"unit", "TEXT", true, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {},
     {"code"},
     {},
     false},
    {"product_ingredients",
     {
         {"product_id", "TEXT", true, nullptr, 1},
         {"ingredient_id", "TEXT", true, nullptr, 2},
         {"quantity", "REAL", true, nullptr, 0},
     },
     {{"product_id", "products", "CASCADE"}, {"ingredient_id", "ingredients", "CASCADE"}},
     {},
     {},
     false},
    {"users",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"password", "TEXT", true, nullptr, 0},
         {"role", "TEXT", true, "'cashier'", 0},
         {"avatar_path", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {},
     {"name"},
     {},
     false},
    {"permissions",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"user_id", "TEXT", true, nullptr, 0},
         {"module", "TEXT", true, nullptr, 0},
     },
     {{"user_id", "users", "CASCADE"}},
     {},
     {},
     false},
    {"currencies",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"code", "TEXT", true, nullptr, 0},
         {"name", "TEXT", true, nullptr, 0},
         {"exchange_rate", "REAL", true, "1.0", 0},
         {"symbol", "TEXT", true, "'$'", 0},
         {"is_base", "INTEGER", true, "0", 0},
     },
     {},
     {"code"},
     {"is_base"},
     false},
    {"stock_movements",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"entity_type", "TEXT", true, nullptr, 0},
         {"entity_id", "TEXT", true, nullptr, 0},
         {"movement_type", "TEXT", true, nullptr, 0},
         {"quantity", "REAL", true, nullptr, 0},
         {"reason", "TEXT", false, nullptr, 0},
         {"user_id", "TEXT", true, nullptr, 0},
         {"working_turn_id", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"user_id", "users", "NO ACTION"}, {"working_turn_id", "working_turns", "NO ACTION"}},
     {},
     {},
     false},
    {"app_settings",
     {
         {"key", "TEXT", true, nullptr, 1},
         {"value", "TEXT", true, nullptr, 0},
         {"updated_at", "INTEGER", true, kNow, 0},
     },
     {},
     {},
     {},
     false},
    {"purchases",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"supplier_id", "TEXT", false, nullptr, 0},
         {"total", "REAL", true, nullptr, 0},
         {"notes", "TEXT", false, nullptr, 0},
         {"user_id", "TEXT", true, nullptr, 0},
         {"working_turn_id", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"user_id", "users", "NO ACTION"}, {"working_turn_id", "working_turns", "NO ACTION"}},
     {},
     {},
     false},
    {"purchase_items",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"purchase_id", "TEXT", true, nullptr, 0},
         {"ingredient_id", "TEXT", false, nullptr, 0},
         {"product_id", "TEXT", false, nullptr, 0},
         {"quantity", "REAL", true, nullptr, 0},
         {"unitary_price_buy", "REAL", true, nullptr, 0},
         {"total", "REAL", true, nullptr, 0},
     },
     {{"purchase_id", "purchases", "CASCADE"}, {"ingredient_id", "ingredients", "SET NULL"}, {"product_id", "products", "SET NULL"}},
     {},
     {},
     false},
    {"suppliers",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"contact", "TEXT", false, nullptr, 0},
         {"phone", "TEXT", false, nullptr, 0},
         {"email", "TEXT", false, nullptr, 0},
         {"address", "TEXT", false, nullptr, 0},
         {"notes", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {},
     {},
     {},
     false},
    {"expenses",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"category", "TEXT", true, nullptr, 0},
         {"description", "TEXT", true, nullptr, 0},
         {"amount", "REAL", true, nullptr, 0},
         {"user_id", "TEXT", true, nullptr, 0},
         {"paid_to_user_id", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"user_id", "users", "NO ACTION"}, {"paid_to_user_id", "users", "NO ACTION"}},
     {},
     {},
     false},
    {"expense_categories",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"name", "TEXT", true, nullptr, 0},
         {"icon_code", "INTEGER", false, nullptr, 0},
         {"color_value", "INTEGER", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {},
     {"name"},
     {},
     false},
    {"audit_logs",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"action", "TEXT", true, nullptr, 0},
         {"entity_type", "TEXT", true, nullptr, 0},
         {"entity_id", "TEXT", false, nullptr, 0},
         {"details", "TEXT", false, nullptr, 0},
         {"reason", "TEXT", false, nullptr, 0},
         {"user_id", "TEXT", false, nullptr, 0},
         {"user_name", "TEXT", false, nullptr, 0},
         {"user_role", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"user_id", "users", "NO ACTION"}},
     {},
     {},
     false},
    {"exchange_rates",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"currency_id", "TEXT", true, nullptr, 0},
         {"rate", "REAL", true, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"currency_id", "currencies", "NO ACTION"}},
     {},
     {},
     false},
    {"user_areas",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"user_id", "TEXT", true, nullptr, 0},
         {"area_id", "TEXT", true, nullptr, 0},
     },
     {{"user_id", "users", "CASCADE"}, {"area_id", "areas", "CASCADE"}},
     {},
     {},
     false},
    {"sync_logs",
     {
         {"id", "INTEGER", true, nullptr, 1},
         {"command_type", "TEXT", true, nullptr, 0},
         {"op_type", "TEXT", true, "'update'", 0},
         {"entity_type", "TEXT", true, nullptr, 0},
         {"entity_id", "TEXT", false, nullptr, 0},
         {"payload", "TEXT", true, nullptr, 0},
         {"user_id", "TEXT", false, nullptr, 0},
         {"connection_id", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {},
     {},
     {},
     true},
    {"mermas",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"entity_type", "TEXT", true, nullptr, 0},
         {"entity_id", "TEXT", true, nullptr, 0},
         {"reason", "TEXT", true, nullptr, 0},
         {"quantity", "REAL", true, nullptr, 0},
         {"description", "TEXT", false, nullptr, 0},
         {"user_id", "TEXT", true, nullptr, 0},
         {"working_turn_id", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"user_id", "users", "NO ACTION"}, {"working_turn_id", "working_turns", "NO ACTION"}},
     {},
     {},
     false},
    {"fixed_expenses",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"category", "TEXT", true, nullptr, 0},
         {"description", "TEXT", true, nullptr, 0},
         {"amount", "REAL", true, nullptr, 0},
         {"user_id", "TEXT", true, nullptr, 0},
         {"frequency", "TEXT", true, nullptr, 0},
         {"frequency_interval", "INTEGER", true, "1", 0},
         {"schedule_data", "TEXT", true, nullptr, 0},
         {"last_generated_date", "INTEGER", false, nullptr, 0},
         {"end_date", "INTEGER", false, nullptr, 0},
         {"active", "INTEGER", true, "1", 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"user_id", "users", "NO ACTION"}},
     {},
     {"active"},
     false},
    {"employee_payroll_config",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"user_id", "TEXT", true, nullptr, 0},
         {"pay_period", "TEXT", true, nullptr, 0},
         {"custom_days", "INTEGER", false, nullptr, 0},
         {"fixed_amount", "REAL", false, nullptr, 0},
         {"commission_percent", "REAL", false, nullptr, 0},
         {"hourly_rate", "REAL", false, nullptr, 0},
         {"active", "INTEGER", true, "1", 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {{"user_id", "users", "NO ACTION"}},
     {},
     {"active"},
     false},
    {"payroll_runs",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"user_id", "TEXT", true, nullptr, 0},
         {"period_start", "INTEGER", true, nullptr, 0},
         {"period_end", "INTEGER", true, nullptr, 0},
         {"status", "TEXT", true, nullptr, 0},
         {"notes", "TEXT", false, nullptr, 0},
         {"generated_expense_id", "TEXT", false, nullptr, 0},
         {"paid_at", "INTEGER", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
         {"updated_at", "INTEGER", false, nullptr, 0},
     },
     {{"user_id", "users", "NO ACTION"}},
     {},
     {},
     false},
    {"payroll_items",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"run_id", "TEXT", true, nullptr, 0},
         {"concept", "TEXT", true, nullptr, 0},
         {"amount", "REAL", true, nullptr, 0},
         {"description", "TEXT", false, nullptr, 0},
         {"suggested", "INTEGER", true, "0", 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {{"run_id", "payroll_runs", "CASCADE"}},
     {},
     {"suggested"},
     false},
    {"protected_mutation_receipts",
     {
         {"id", "TEXT", true, nullptr, 1},
         {"command_id", "TEXT", true, nullptr, 0},
         {"request_fingerprint", "TEXT", true, nullptr, 0},
         {"result_entity_id", "TEXT", false, nullptr, 0},
         {"result_data", "TEXT", false, nullptr, 0},
         {"created_at", "INTEGER", true, kNow, 0},
     },
     {},
     {"command_id"},
     {},
     false},
};

// Reads the whole result before returning. The statement is local and ends with the call, so no
// open statement is left behind when a caller runs another query inside its loop, as the index
// test does.
std::vector<QueryRow> query(sqlite::Connection& db, const std::string& sql) {
  sqlite::Statement statement(db, sql);
  return QueryRow::readAll(statement);
}

// Gives an empty string for null and for numbers, so an empty result does not prove that the value
// was empty text. Where null matters, as with a missing default, the test asks isNull instead.
std::string text(const SqlValue& value) {
  return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string();
}
// Gives -1 for anything that is not an integer. The flags and key positions compared with it are 0
// or greater, so a value of the wrong type fails the comparison instead of passing as 0.
std::int64_t integer(const SqlValue& value) {
  return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : -1;
}

// GoogleTest builds a new fixture object for each test, so each one, and each table of the
// parameterized tests, gets its own in-memory database and cannot see changes made by another.
class FreshSchema : public ::testing::Test {
 protected:
  // Runs after the member below is constructed, so the connection is already open when the tables
  // are created.
  void SetUp() override { createAllTables(db_); }
  sqlite::Connection db_ = sqlite::Connection::openInMemory();
};

// Compares the whole list of names, so a missing, additional, renamed or moved table makes it
// fail.
TEST_F(FreshSchema, HoldsTheThirtyNineTablesInCreateOrder) {
  std::vector<std::string> names;
  // SQLite adds a table of its own, sqlite_sequence, as soon as one table uses AUTOINCREMENT; the
  // name filter leaves it out. In a database where nothing has been dropped, the rowid order of
  // sqlite_master is the order of creation.
  for (const QueryRow& row :
       query(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")) {
    names.push_back(text(row.at("name")));
  }
  EXPECT_EQ(names, kCreateOrder);
}

// Joins the new database with one ExpectedTable per test; GetParam() returns the entry whose turn
// it is.
class CatalogTableSchema : public FreshSchema, public ::testing::WithParamInterface<ExpectedTable> {};

TEST_P(CatalogTableSchema, MatchesItsColumnsColumnForColumn) {
  const ExpectedTable& expected = GetParam();
  // table_info returns one row per column in declaration order, so row i belongs to expected
  // column i. A table that does not exist gives no rows rather than an error, and the size check
  // below then fails.
  const std::vector<QueryRow> columns = query(db_, "PRAGMA table_info(\"" + expected.name + "\")");
  // Must stop the test: the loop indexes both lists with the same i and would run past the end of
  // the shorter expected list.
  ASSERT_EQ(columns.size(), expected.columns.size()) << expected.name;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const QueryRow& actual = columns[i];
    const ExpectedColumn& want = expected.columns[i];
    // Adds a label such as "products.stock_min" to each failure in this pass of the loop, since
    // the checks themselves show only the two values.
    SCOPED_TRACE(expected.name + "." + want.name);
    EXPECT_EQ(text(actual.at("name")), want.name);
    EXPECT_EQ(text(actual.at("type")), want.type);
    // SQLite reports the flag as the number 0 or 1, not as a boolean.
    EXPECT_EQ(integer(actual.at("notnull")), want.notNull ? 1 : 0);
    // A column without a default is reported as a real null. It is tested as null because text()
    // would turn null into an empty string and hide the difference; the text is added only to show
    // an unexpected default.
    if (want.sqlDefault == nullptr) {
      EXPECT_TRUE(sqlite::isNull(actual.at("dflt_value"))) << text(actual.at("dflt_value"));
    } else {
      // The default arrives as SQL source, so a text default keeps its quotes: the role column
      // gives 'cashier' with the quotes, and a real zero gives 0.0, not 0.
      EXPECT_EQ(text(actual.at("dflt_value")), want.sqlDefault);
    }
    // For product_ingredients this is 1 for product_id and 2 for ingredient_id, which also fixes
    // the column order inside the combined key.
    EXPECT_EQ(integer(actual.at("pk")), want.keyPosition);
  }
}

// Checks both directions: an expected reference that is missing fails, and so does one the list
// does not mention.
TEST_P(CatalogTableSchema, ReferencesOnlyWhatItsColumnsName) {
  const ExpectedTable& expected = GetParam();
  std::vector<ExpectedReference> references;
  for (const QueryRow& row : query(db_, "PRAGMA foreign_key_list(\"" + expected.name + "\")")) {
    // Holds only if the schema names the referenced column; a reference without one is reported
    // with a null here, which text() turns into an empty string.
    EXPECT_EQ(text(row.at("to")), "id");
    references.push_back({text(row.at("from")), text(row.at("table")), text(row.at("on_delete"))});
  }
  // SQLite lists references last column first.
  std::reverse(references.begin(), references.end());
  // For products the rows arrive as category_id, tax_id, area_id and are compared as area_id,
  // tax_id, category_id. A table without references compares two empty lists.
  EXPECT_EQ(references, expected.references);
}

TEST_P(CatalogTableSchema, HasItsUniqueColumnsBooleanChecksAndKeyForm) {
  const ExpectedTable& expected = GetParam();
  std::vector<std::string> unique;
  // SQLite enforces each UNIQUE constraint through an index it creates by itself, so the
  // constraints can be read from the index list.
  for (const QueryRow& index : query(db_, "PRAGMA index_list(\"" + expected.name + "\")")) {
    // Origin "u" marks an index made for a UNIQUE constraint. The index of a text primary key has
    // origin "pk" and one from CREATE INDEX has "c"; neither counts here.
    if (text(index.at("origin")) != "u") continue;
    const auto indexed = query(db_, "PRAGMA index_info(\"" + text(index.at("name")) + "\")");
    // A UNIQUE constraint over several columns would have several rows here. The expected list can
    // name only single columns, so the test stops at such an index.
    ASSERT_EQ(indexed.size(), 1u);
    unique.push_back(text(indexed[0].at("name")));
  }
  // index_list does not follow the order of the columns, so both lists are sorted and only their
  // content counts.
  std::sort(unique.begin(), unique.end());
  std::vector<std::string> wantUnique = expected.uniqueColumns;
  std::sort(wantUnique.begin(), wantUnique.end());
  EXPECT_EQ(unique, wantUnique);

  const auto master = query(db_, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + expected.name + "'");
  ASSERT_EQ(master.size(), 1u);
  const std::string sql = text(master[0].at("sql"));
  std::size_t checks = 0;
  // Counts each place where the word occurs; starting the next search at + 1 keeps it from finding
  // the same place again.
  for (std::size_t at = sql.find("CHECK"); at != std::string::npos; at = sql.find("CHECK", at + 1)) ++checks;
  // The count rules out additional CHECKs and the loop below rules out wrong ones. For taxes that
  // means exactly one: CHECK ("is_active" IN (0, 1)).
  EXPECT_EQ(checks, expected.booleanColumns.size()) << sql;
  for (const std::string& column : expected.booleanColumns) {
    EXPECT_NE(sql.find("CHECK (\"" + column + "\" IN (0, 1))"), std::string::npos) << column;
  }
  // SQLite allows AUTOINCREMENT only on an INTEGER PRIMARY KEY declared on the column itself. The
  // table that has it, sync_logs, therefore has no separate PRIMARY KEY ( clause, while each other
  // table must have one.
  EXPECT_EQ(sql.find("AUTOINCREMENT") != std::string::npos, expected.autoIncrementKey) << sql;
  EXPECT_EQ(sql.find("PRIMARY KEY (") == std::string::npos, expected.autoIncrementKey) << sql;
}

// Runs the three parameterized tests once per entry and uses the table name as the test name.
// GoogleTest accepts only letters, digits and underscores there, and each name may occur only
// once.
INSTANTIATE_TEST_SUITE_P(AllCatalogTables, CatalogTableSchema, ::testing::ValuesIn(kCatalogTables),
                         [](const auto& info) { return info.param.name; });

// Removing an entry by mistake would only make fewer tests run, and nothing else would fail; this
// count makes it visible. It has to change together with the list.
TEST(CatalogTableSchemaList, CoversTheTwentySixTables) { EXPECT_EQ(kCatalogTables.size(), 26u); }

}  // namespace
}  // namespace tarvex
