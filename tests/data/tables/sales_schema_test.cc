// SPDX-License-Identifier: MIT
// The sales-side tables against their column tables: names, kinds,
// nullability, defaults, references and delete actions, write rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/customers.h"
#include "data/tables/payment_methods.h"
#include "data/tables/pre_sales.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/working_turn_inventory_snapshot.h"
#include "data/tables/working_turns.h"

namespace tarvex {
namespace {

// Compares the sales-side schema with a hand-written list of columns, first against the TableInfo
// declarations and then against what SQLite reports for a fresh database. expectedTables supplies
// one ExpectedTable per test instance, and both tests fetch theirs through GetParam. kindOf and
// sqlTypeOf turn the short kind words of the list into the declared kind and the SQL type. Columns
// are matched by position, so a change to a table needs the same change at the same place in the
// list. The text here is the shared default of the creation times and must match the declaration
// character for character.
constexpr const char* kNow = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// Filled by position in braces, so the order of the members matters and trailing ones may be left
// out. {"total", "total", "real"} therefore means a NOT NULL column with no default, no constraint
// and no length bounds.
struct ExpectedColumn {
  std::string sqlName{};
  std::string fieldName{};
  std::string kind{};  // text, integer, real, boolean, dateTime, enum, taxBreakdown
  bool nullable = false;
  // SQL text exactly as it follows DEFAULT. An empty string means that the column has no DEFAULT
  // clause.
  std::string sqlDefault{};
  std::string constraint{};  // as written after the default, without the boolean CHECK
  // The length bounds are compared only with the write rules. They are not part of the column's
  // SQL, so SQLite itself does not enforce them.
  std::optional<int> minLength{};
  std::optional<int> maxLength{};
};

// One table of the list. The row type also serves as the name of the test instance, so it must be
// unique and made of letters, digits and underscores.
struct ExpectedTable {
  // A function pointer that is called inside the test, so building the list does not yet touch the
  // declarations.
  const TableInfo& (*info)();
  std::string sqlName;
  std::string rowType;
  std::string companion;
  std::vector<ExpectedColumn> columns;
  std::vector<std::string> requiredOnInsert;  // field names, as each table lists them
};

// A word not listed here ends up as taxBreakdown, so a misspelled kind shows as a failed
// comparison of kinds and not as an error of its own.
ColumnKind kindOf(const std::string& kind) {
  if (kind == "text") return ColumnKind::text;
  if (kind == "integer") return ColumnKind::integer;
  if (kind == "real") return ColumnKind::real;
  if (kind == "boolean") return ColumnKind::boolean;
  if (kind == "dateTime") return ColumnKind::dateTime;
  if (kind == "enum") return ColumnKind::enumeration;
  return ColumnKind::taxBreakdown;
}

// Booleans and times are stored as INTEGER. Enums and the tax breakdown share TEXT with plain
// strings, so this type alone cannot tell them apart; the declaration test compares the kind as
// well.
std::string sqlTypeOf(const std::string& kind) {
  if (kind == "real") return "REAL";
  if (kind == "integer" || kind == "boolean" || kind == "dateTime") return "INTEGER";
  return "TEXT";
}

// Columns stand in declaration order. The last list of each table names, in that same order, the
// columns an insert must supply: those that are NOT NULL and have no default, apart from id, which
// is generated. A new column of that sort has to be entered in both places.
std::vector<ExpectedTable> expectedTables() {
  // Each column reads as SQL name, field name, kind, nullable, default, constraint, shortest and
  // longest length. The label of payment_methods passes two empty strings only to reach its bounds
  // of 1 and 100.
  return {
      {paymentMethodsTableInfo, "payment_methods", "PaymentMethod", "PaymentMethodsCompanion",
       {{"id", "id", "text"},
        {"label", "label", "text", false, "", "", 1, 100},
        {"icon_code", "iconCode", "integer", false, "58825"},
        {"color_value", "colorValue", "integer", false, "4288585374"},
        {"requires_evidence", "requiresEvidence", "boolean", false, "0"},
        {"is_built_in", "isBuiltIn", "boolean", false, "0"},
        {"active", "active", "boolean", false, "1"},
        {"sort_order", "sortOrder", "integer", false, "0"},
        {"created_at", "createdAt", "dateTime", false, kNow},
        {"updated_at", "updatedAt", "dateTime", true}},
       {"label"}},
      {salesTableInfo, "sales", "Sale", "SalesCompanion",
       {{"id", "id", "text"},
        {"subtotal", "subtotal", "real", false, "0.0"},
        {"discount", "discount", "real", false, "0.0"},
        {"discount_type", "discountType", "text", true},
        {"discount_value", "discountValue", "real", false, "0.0"},
        {"tax_rate", "taxRate", "real", false, "0.0"},
        {"tax_amount", "taxAmount", "real", false, "0.0"},
        {"total", "total", "real"},
        {"payment_method", "paymentMethod", "text", false, "''"},
        {"amount_paid", "amountPaid", "real"},
        {"change", "change", "real"},
        {"evidence", "evidence", "text", true},
        {"created_at", "createdAt", "dateTime", false, kNow},
        {"working_turn_id", "workingTurnId", "text", false, "", "REFERENCES working_turns (id)"},
        {"currency_id", "currencyId", "text", true, "", "REFERENCES currencies (id)"},
        {"exchange_rate", "exchangeRate", "real", false, "1.0"},
        {"customer_id", "customerId", "text", true, "", "REFERENCES customers (id) ON DELETE SET NULL"},
        {"served_by_user_id", "servedByUserId", "text", true, "", "REFERENCES users (id)"},
        {"returned_total", "returnedTotal", "real", false, "0.0"},
        {"tax_breakdown", "taxBreakdown", "taxBreakdown", true}},
       {"total", "amountPaid", "change", "workingTurnId"}},
      {saleItemsTableInfo, "sale_items", "SaleItem", "SaleItemsCompanion",
       {{"id", "id", "text"},
        {"sale_id", "saleId", "text", false, "", "REFERENCES sales (id)"},
        {"product_id", "productId", "text", true, "", "REFERENCES products (id) ON DELETE SET NULL"},
        {"quantity", "quantity", "integer"},
        {"price", "price", "real"},
        {"total", "total", "real"},
        {"discount_type", "discountType", "text", true},
        {"discount_value", "discountValue", "real", false, "0.0"},
        {"discount_amount", "discountAmount", "real", false, "0.0"},
        {"returned_quantity", "returnedQuantity", "integer", false, "0"}},
       {"saleId", "quantity", "price", "total"}},
      {saleReturnsTableInfo, "sale_returns", "SaleReturn", "SaleReturnsCompanion",
       {{"id", "id", "text"},
        {"sale_id", "saleId", "text", false, "", "REFERENCES sales (id)"},
        {"reason", "reason", "enum"},
        {"notes", "notes", "text", true},
        {"user_id", "userId", "text", false, "", "REFERENCES users (id)"},
        {"created_at", "createdAt", "dateTime", false, kNow},
        {"total", "total", "real"}},
       {"saleId", "reason", "userId", "total"}},
      {saleReturnItemsTableInfo, "sale_return_items", "SaleReturnItem", "SaleReturnItemsCompanion",
       {{"id", "id", "text"},
        {"return_id", "returnId", "text", false, "", "REFERENCES sale_returns (id) ON DELETE CASCADE"},
        {"sale_item_id", "saleItemId", "text", false, "", "REFERENCES sale_items (id)"},
        {"quantity", "quantity", "integer"}},
       {"returnId", "saleItemId", "quantity"}},
      {cartInstancesTableInfo, "cart_instances", "CartInstance", "CartInstancesCompanion",
       {{"id", "id", "text"},
        {"user_id", "userId", "text", false, "", "REFERENCES users (id)"},
        {"name", "name", "text"},
        {"is_active", "isActive", "boolean", false, "0"},
        {"discount_type", "discountType", "text", true},
        {"discount_value", "discountValue", "real", false, "0.0"},
        {"selected_customer_id", "selectedCustomerId", "text", true},
        {"selected_customer_name", "selectedCustomerName", "text", true}},
       {"userId", "name"}},
      {cartItemsTableInfo, "cart_items", "CartItem", "CartItemsCompanion",
       {{"id", "id", "text"},
        {"cart_instance_id", "cartInstanceId", "text", false, "", "REFERENCES cart_instances (id) ON DELETE CASCADE"},
        {"product_id", "productId", "text", false, "", "REFERENCES products (id)"},
        {"quantity", "quantity", "integer"},
        {"discount_type", "discountType", "text", true},
        {"discount_value", "discountValue", "real", false, "0.0"},
        {"send_strategy", "sendStrategy", "enum", true},
        {"depends_on_product_id", "dependsOnProductId", "text", true, "", "REFERENCES products (id)"},
        {"notes", "notes", "text", true}},
       {"cartInstanceId", "productId", "quantity"}},
      {preSalesTableInfo, "pre_sales", "PreSale", "PreSalesCompanion",
       {{"id", "id", "text"},
        {"cart_instance_id", "cartInstanceId", "text", true, "", "REFERENCES cart_instances (id) ON DELETE SET NULL"},
        {"sale_id", "saleId", "text", true, "", "REFERENCES sales (id) ON DELETE SET NULL"},
        {"status", "status", "enum"},
        {"created_at", "createdAt", "dateTime", false, kNow},
        {"updated_at", "updatedAt", "dateTime", true}},
       {"status"}},
      {customersTableInfo, "customers", "Customer", "CustomersCompanion",
       {{"id", "id", "text"},
        {"name", "name", "text", false, "", "", 1, 255},
        {"phone", "phone", "text", true},
        {"email", "email", "text", true},
        {"address", "address", "text", true},
        {"notes", "notes", "text", true},
        {"default_discount_type", "defaultDiscountType", "text", true},
        {"default_discount_value", "defaultDiscountValue", "real", false, "0.0"},
        {"created_at", "createdAt", "dateTime", false, kNow},
        {"updated_at", "updatedAt", "dateTime", true}},
       {"name"}},
      {comandasTableInfo, "comandas", "Comanda", "ComandasCompanion",
       {{"id", "id", "text"},
        {"area_id", "areaId", "text", false, "", "REFERENCES areas (id) ON DELETE CASCADE"},
        {"pre_sale_id", "preSaleId", "text", false, "", "REFERENCES pre_sales (id) ON DELETE CASCADE"},
        {"sale_id", "saleId", "text", true, "", "REFERENCES sales (id) ON DELETE SET NULL"},
        {"working_turn_id", "workingTurnId", "text", false, "", "REFERENCES working_turns (id) ON DELETE CASCADE"},
        {"status", "status", "enum"},
        {"depends_on_product_id", "dependsOnProductId", "text", true, "", "REFERENCES products (id)"},
        {"cancellation_reason", "cancellationReason", "text", true},
        {"turn_number", "turnNumber", "integer", true},
        {"priority", "priority", "integer", false, "0"},
        {"created_at", "createdAt", "dateTime", false, kNow},
        {"updated_at", "updatedAt", "dateTime", true}},
       {"areaId", "preSaleId", "workingTurnId", "status"}},
      {comandaItemsTableInfo, "comanda_items", "ComandaItem", "ComandaItemsCompanion",
       {{"id", "id", "text"},
        {"comanda_id", "comandaId", "text", false, "", "REFERENCES comandas (id) ON DELETE CASCADE"},
        {"product_id", "productId", "text", false, "", "REFERENCES products (id)"},
        {"quantity", "quantity", "integer"},
        {"notes", "notes", "text", true},
        {"cart_item_id", "cartItemId", "text", true}},
       {"comandaId", "productId", "quantity"}},
      {workingTurnsTableInfo, "working_turns", "WorkingTurn", "WorkingTurnsCompanion",
       {{"id", "id", "text"},
        {"opened_by_user_id", "openedByUserId", "text", false, "", "REFERENCES users (id)"},
        {"closed_by_user_id", "closedByUserId", "text", true, "", "REFERENCES users (id)"},
        {"start_time", "startTime", "dateTime"},
        {"end_time", "endTime", "dateTime", true},
        {"initial_cash", "initialCash", "real"},
        {"initial_tax", "initialTax", "real", false, "0.0"},
        {"accumulated_sales", "accumulatedSales", "real", false, "0.0"},
        {"tax_amount", "taxAmount", "real", false, "0.0"},
        {"declared_cash", "declaredCash", "real", true},
        {"notes", "notes", "text", true}},
       {"openedByUserId", "startTime", "initialCash"}},
      {workingTurnInventorySnapshotsTableInfo, "working_turn_inventory_snapshots", "WorkingTurnInventorySnapshot",
       "WorkingTurnInventorySnapshotsCompanion",
       {{"id", "id", "text"},
        {"working_turn_id", "workingTurnId", "text", false, "", "REFERENCES working_turns (id) ON DELETE CASCADE"},
        {"snapshot_type", "snapshotType", "enum"},
        {"snapshot_data", "snapshotData", "text", true},
        {"created_at", "createdAt", "dateTime", false, kNow}},
       {"workingTurnId", "snapshotType"}},
  };
}

// The parameter is a whole table, so each test below runs once per entry of the list and reports
// each table separately.
class SalesSchema : public ::testing::TestWithParam<ExpectedTable> {};

// Rebuilds the SQL of each column from the list and compares it with the declaration, next to the
// separate fields from which it is composed.
TEST_P(SalesSchema, DeclarationMatchesTheColumnTable) {
  const ExpectedTable& expected = GetParam();
  const TableInfo& info = expected.info();
  EXPECT_EQ(info.sqlName, expected.sqlName);
  EXPECT_EQ(info.rowTypeName, expected.rowType);
  EXPECT_EQ(info.companionName, expected.companion);
  // Inserts are read back by rowid in the row tests, which a table without one would not allow.
  EXPECT_TRUE(info.hasRowid);
  // An ASSERT, because the next line takes the first element. primaryKey holds positions in
  // columns, not names.
  ASSERT_EQ(info.primaryKey.size(), 1u);
  EXPECT_EQ(info.columns[info.primaryKey[0]].sqlName, "id");
  EXPECT_TRUE(info.columns[0].clientDefaultUuid);
  // The key is declared as a table constraint at the end of the body, which is why the expected
  // definition of id carries no PRIMARY KEY.
  EXPECT_TRUE(std::string(info.createBody).ends_with(R"(, PRIMARY KEY ("id"))"));

  // Must stop the test on a mismatch, since the loop uses the same index for both lists.
  ASSERT_EQ(info.columns.size(), expected.columns.size());
  std::vector<std::string> required;
  for (std::size_t i = 0; i < info.columns.size(); ++i) {
    const ColumnInfo& column = info.columns[i];
    // Rules are kept apart from the columns and belong together by index alone.
    const ColumnRule& rule = info.rules[i];
    const ExpectedColumn& want = expected.columns[i];
    // Adds the column name to any failure in this pass; without it, a mismatch in a flag would not
    // say which column it concerns.
    SCOPED_TRACE(want.sqlName);
    EXPECT_EQ(column.sqlName, want.sqlName);
    EXPECT_EQ(column.fieldName, want.fieldName);
    EXPECT_EQ(column.kind, kindOf(want.kind));
    EXPECT_EQ(column.nullable, want.nullable);
    EXPECT_EQ(column.sqlDefault, want.sqlDefault);
    std::string constraint = want.constraint;
    if (want.kind == "boolean") {
      // The list leaves this CHECK out, so it is added here for each boolean. The separating space
      // is needed only after another constraint; for active the result is just CHECK ("active" IN
      // (0, 1)).
      constraint += (constraint.empty() ? "" : " ") + std::string("CHECK (\"") + want.sqlName + "\" IN (0, 1))";
    }
    EXPECT_EQ(column.constraint, constraint);
    // The order is fixed: name, type, nullability, default, constraint. For customer_id of sales
    // this gives "customer_id" TEXT NULL REFERENCES customers (id) ON DELETE SET NULL.
    std::string definition = "\"" + want.sqlName + "\" " + sqlTypeOf(want.kind) + (want.nullable ? " NULL" : " NOT NULL");
    if (!want.sqlDefault.empty()) definition += " DEFAULT " + want.sqlDefault;
    if (!constraint.empty()) definition += " " + constraint;
    EXPECT_EQ(column.definition, definition);
    // The definition is held in the column and also within the body of the CREATE statement.
    // Searching for it in the body keeps the two from drifting apart.
    EXPECT_NE(std::string(info.createBody).find(definition), std::string::npos);
    // Only the first column, id, may generate its own value.
    EXPECT_EQ(column.clientDefaultUuid, i == 0);
    EXPECT_EQ(rule.minLength, want.minLength);
    EXPECT_EQ(rule.maxLength, want.maxLength);
    // Enums and the tax breakdown are the kinds that pass through a converter between field and
    // stored text.
    EXPECT_EQ(rule.converted, want.kind == "enum" || want.kind == "taxBreakdown");
    // Collected in column order, so the comparison after the loop checks the order of the required
    // fields as well as their names.
    if (rule.requiredOnInsert) required.push_back(want.fieldName);
  }
  EXPECT_EQ(required, expected.requiredOnInsert);
}

// The same column tables against what SQLite made of the CREATE statements.
TEST_P(SalesSchema, FreshDatabaseHoldsTheTableAsDeclared) {
  const ExpectedTable& expected = GetParam();
  // Each instance gets its own empty in-memory database, so no table carries anything over from
  // another run.
  sqlite::Connection db = sqlite::Connection::openInMemory();
  createAllTables(db);

  // The sale lines' time is a column of our own, no declared one (data/database/maintenance/sale_line_times.h).
  sqlite::Statement columns(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) "
                                "WHERE NOT (?1 = 'sale_items' AND name = 'sold_at')");
  columns.bind(1, expected.sqlName);
  // Declared outside the loop because its final value is the number of columns SQLite returned,
  // which is compared afterwards to catch a missing one.
  std::size_t i = 0;
  for (; columns.step(); ++i) {
    // Catches a column too many before the list is read past its end.
    ASSERT_LT(i, expected.columns.size());
    const ExpectedColumn& want = expected.columns[i];
    SCOPED_TRACE(want.sqlName);
    EXPECT_EQ(columns.columnText(0), want.sqlName);
    EXPECT_EQ(columns.columnText(1), sqlTypeOf(want.kind));
    // SQLite reports the opposite flag, 1 for NOT NULL, so nullable is turned round here.
    EXPECT_EQ(columns.columnInt64(2), want.nullable ? 0 : 1);
    // SQLite reports an expression default without its outer parentheses.
    std::string dflt = want.sqlDefault;
    // Drops the first and last character. Only the time default starts with a parenthesis;
    // literals such as 0.0 stay as they are.
    if (dflt.starts_with("(")) dflt = dflt.substr(1, dflt.size() - 2);
    // A column without a default reports NULL here, which is matched to the empty string of the
    // list.
    EXPECT_EQ(columns.isNull(3) ? std::string() : columns.columnText(3), dflt);
    // pk is the column's position within the primary key counting from 1, and 0 for columns
    // outside it.
    EXPECT_EQ(columns.columnInt64(4), want.sqlName == "id" ? 1 : 0);
  }
  EXPECT_EQ(i, expected.columns.size());

  // Every reference with its delete action, and no other.
  std::vector<std::string> wantReferences;
  // Turns each constraint into a short text to compare. For sale_id of pre_sales, "REFERENCES
  // sales (id) ON DELETE SET NULL" becomes "sale_id -> sales SET NULL".
  for (const ExpectedColumn& column : expected.columns) {
    const auto at = column.constraint.find("REFERENCES ");
    if (at == std::string::npos) continue;
    // 11 is the length of "REFERENCES " with its space, and " ON DELETE " below happens to be just
    // as long.
    const std::string rest = column.constraint.substr(at + 11);
    const auto action = rest.find(" ON DELETE ");
    // The table name ends at the first space. Where no action is written, SQLite reports NO
    // ACTION, so the same words are filled in.
    wantReferences.push_back(column.sqlName + " -> " + rest.substr(0, rest.find(' ')) + " " +
                             (action == std::string::npos ? "NO ACTION" : rest.substr(action + 11)));
  }
  // from, table and to are SQL keywords and must be quoted to be read as column names.
  sqlite::Statement keys(db, "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?) ORDER BY id DESC");
  keys.bind(1, expected.sqlName);
  std::vector<std::string> references;
  while (keys.step()) {
    // The referenced column is checked here because the text built for the comparison leaves it
    // out.
    EXPECT_EQ(keys.columnText(2), "id");
    references.push_back(keys.columnText(0) + " -> " + keys.columnText(1) + " " + keys.columnText(3));
  }
  // Both lists are sorted so that only their content counts. Comparing them whole reveals a
  // missing reference as well as an extra one.
  std::sort(references.begin(), references.end());
  std::sort(wantReferences.begin(), wantReferences.end());
  EXPECT_EQ(references, wantReferences);
}

INSTANTIATE_TEST_SUITE_P(Tables, SalesSchema, ::testing::ValuesIn(expectedTables()),
                         [](const ::testing::TestParamInfo<ExpectedTable>& info) {
                           // Replaces the default numbering, so a failure reads as .../Sale or
                           // .../CartItem and not as a bare index.
                           return std::string(info.param.rowType);
                         });

}  // namespace
}  // namespace tarvex
