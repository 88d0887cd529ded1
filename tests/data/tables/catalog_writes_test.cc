// SPDX-License-Identifier: MIT
// Writes to the catalog, finance and administration tables on a real
// database: refused writes leave the table as it was, defaults, the
// constraints left to SQLite, the change-log sequence and the settings upsert.
#include <gtest/gtest.h>

#include <functional>

#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/sqlite/exception.h"
#include "data/tables/app_settings.h"
#include "data/tables/areas.h"
#include "data/tables/audit_logs.h"
#include "data/tables/currencies.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/mermas.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/permissions.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/protected_mutation_receipts.h"
#include "data/tables/stock_movements.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/tables/suppliers.h"
#include "data/tables/sync_logs.h"
#include "data/tables/taxes.h"
#include "data/tables/user_areas.h"
#include "data/tables/users.h"
#include "data/validation/invalid_data_exception.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

constexpr const char* kHash = "pbkdf2-sha256$310000$c2FsdHNhbHQ=$q1w2e3r4t5y6u7i8o9p0";
// Part of messages that are compared in full, so it must match the production text character by
// character.
constexpr const char* kRequired = "This value was required, but isn't present";

// Returns a visible marker for null and numbers, so a column that holds no text cannot be mistaken
// for one that holds an empty string.
std::string text(const sqlite::SqlValue& value) {
  return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string("<not text>");
}

// Each test gets a new fixture object and with it a database opened for that test, holding one
// user.
class CatalogWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    // Many tables reference users, so tests can name u1 without creating it. The user also counts:
    // the users table starts with one row, and the name "ana" is taken.
    runUntilComplete(db->users().insert(UsersCompanion::insert("ana", kHash, {.id = std::string("u1")})));
  }

  // Returns raw rows rather than typed ones, so tests can look at what is stored. The tests rely
  // on the rowid order when they take at(0) for the row inserted first.
  std::vector<sqlite::QueryRow> all(const std::string& table) {
    return runUntilComplete(db->customSelect("SELECT * FROM \"" + table + "\" ORDER BY rowid"));
  }
  std::size_t count(const std::string& table) { return all(table).size(); }
  // Runs plain SQL past the companions and their checks, which lets a test store values that a
  // companion could not express.
  void sql(const std::string& statement) { runUntilComplete(db->customStatement(statement)); }

  // Has to be declared before db: members are constructed in this order, and db is opened through
  // the fixture. They are destroyed in reverse, so the database goes before the fixture it came
  // from.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

// ---- Refused writes -----------------------------------------------------------

struct RefusedWrite {
  // Becomes part of the test name, so it may hold only letters, digits and underscores and must be
  // unique in the list.
  std::string name;
  std::string table;  // must read the same before and after
  // Hides the table and companion types, so one list can hold cases for all tables. It receives
  // the database when it runs, because none is open yet while the list is built.
  std::function<void(AppDatabase&)> write;
  // The text form of the refused companion, which the error message repeats.
  std::string valuesText;
  std::string failures;  // the lines after the header
};

// Builds one case. The table is given as a pointer to the AppDatabase method that returns it, and
// from this the compiler works out the table type; sqlTable is the SQL name of the same table,
// used for reading it back, and the two have to agree.
template <class Table, class Companion>
RefusedWrite refused(std::string name, std::string sqlTable, Table& (AppDatabase::*table)(), Companion values,
                     bool inserting, std::string failures) {
  RefusedWrite c;
  c.name = std::move(name);
  c.table = std::move(sqlTable);
  c.valuesText = values.toString();
  c.failures = std::move(failures);
  // Everything is captured by value, because the function is called long after refused() has
  // returned and its parameters are gone.
  c.write = [table, values, inserting](AppDatabase& db) {
    if (inserting) {
      runUntilComplete((db.*table)().insert(values));
    } else {
      // The condition holds for each row, so an update that was not refused would change the whole
      // table and the comparison afterwards would show it.
      runUntilComplete((db.*table)().update(values, "1 = 1"));
    }
  };
  return c;
}

// One failure as the message shows it. line("name", atMost(255)) gives "• name: Must at most be
// 255 characters long." and a line break; several failures are simply joined.
std::string line(const std::string& field, const std::string& message) { return "\u2022 " + field + ": " + message + "\n"; }
std::string atMost(int n) { return "Must at most be " + std::to_string(n) + " characters long."; }
std::string atLeast(int n) { return "Must at least be " + std::to_string(n) + " characters long."; }

// Each is one character longer than a limit tested below: 100, 255 and 500. That makes them the
// shortest texts that must be refused.
const std::string k101(101, 'x'), k256(256, 'x'), k501(501, 'x');

// One entry per refusal. The table methods are passed as member pointers, so building the list
// needs no open database.
std::vector<RefusedWrite> refusedWrites() {
  using D = AppDatabase;
  // Where several values fail, the lines are listed in column order: the ingredient case expects
  // unitaryPriceBuy, stock and stockMin in one message, which shows that the check does not stop
  // at the first failure. Ids such as p1, b1 and c1 name no existing rows. That does not matter,
  // because the values are refused before SQLite could look at a reference.
  return {
      refused("ProductName256", "products", &D::products, ProductsCompanion::insert(k256), true,
              line("name", atMost(255))),
      refused("ProductNameEmptyOnUpdate", "products", &D::products, ProductsCompanion{.name = std::string()}, false,
              line("name", atLeast(1))),
      refused("IngredientWithoutPricesAndStock", "ingredients", &D::ingredients,
              IngredientsCompanion{.name = std::string("Leche"), .unit = UnitType::l}, true,
              line("unitaryPriceBuy", kRequired) + line("stock", kRequired) + line("stockMin", kRequired)),
      refused("RecipeLineWithoutQuantity", "product_ingredients", &D::productIngredients,
              ProductIngredientsCompanion{.productId = std::string("p1"), .ingredientId = std::string("i1")}, true,
              line("quantity", kRequired)),
      refused("WasteDescription501", "mermas", &D::mermas,
              MermasCompanion::insert(StockEntityType::product, "p1", MermaReason::expired, 1.0, "u1",
                                      {.description = std::optional<std::string>(k501)}),
              true, line("description", atMost(500))),
      refused("MovementWithoutUser", "stock_movements", &D::stockMovements,
              StockMovementsCompanion{.entityType = StockEntityType::product, .entityId = std::string("p1"),
                                      .movementType = MovementType::out, .quantity = 1.0},
              true, line("userId", kRequired)),
      refused("PurchaseLineWithoutTotal", "purchase_items", &D::purchaseItems,
              PurchaseItemsCompanion{.purchaseId = std::string("b1"), .quantity = 2.0, .unitaryPriceBuy = 1.5}, true,
              line("total", kRequired)),
      refused("SupplierNameEmpty", "suppliers", &D::suppliers, SuppliersCompanion::insert(""), true,
              line("name", atLeast(1))),
      refused("ExpenseCategory101AndDescription501", "expenses", &D::expenses,
              ExpensesCompanion::insert(k101, k501, 10.0, "u1"), true,
              line("category", atMost(100)) + line("description", atMost(500))),
      refused("ExpenseDescriptionEmpty", "expenses", &D::expenses, ExpensesCompanion::insert("Rent", "", 10.0, "u1"),
              true, line("description", atLeast(1))),
      refused("ExpenseCategoryName101", "expense_categories", &D::expenseCategories,
              ExpenseCategoriesCompanion::insert(k101), true, line("name", atMost(100))),
      refused("FixedExpenseWithoutSchedule", "fixed_expenses", &D::fixedExpenses,
              FixedExpensesCompanion{.category = std::string("Rent"), .description = std::string("Local"),
                                     .amount = 100.0, .userId = std::string("u1"),
                                     .frequency = FixedExpenseFrequency::monthly},
              true, line("scheduleData", kRequired)),
      refused("TaxName101", "taxes", &D::taxes, TaxesCompanion::insert(k101), true, line("name", atMost(100))),
      refused("CurrencyWithoutName", "currencies", &D::currencies, CurrenciesCompanion{.code = std::string("USD")},
              true, line("name", kRequired)),
      refused("ExchangeRateWithoutRate", "exchange_rates", &D::exchangeRates,
              ExchangeRatesCompanion{.currencyId = std::string("c1")}, true, line("rate", kRequired)),
      refused("AreaNameEmptyOnUpdate", "areas", &D::areas, AreasCompanion{.name = std::string()}, false,
              line("name", atLeast(1))),
      refused("UserName256", "users", &D::users, UsersCompanion::insert(k256, kHash), true, line("name", atMost(255))),
      refused("UserWithoutPassword", "users", &D::users, UsersCompanion{.name = std::string("bea")}, true,
              line("password", kRequired)),
      refused("UserNameEmptyOnUpdate", "users", &D::users, UsersCompanion{.name = std::string(), .password = std::string(kHash)},
              false, line("name", atLeast(1))),
      refused("PermissionWithoutUser", "permissions", &D::permissions,
              PermissionsCompanion{.module = TarvexModules::pos}, true, line("userId", kRequired)),
      refused("UserAreaWithoutArea", "user_areas", &D::userAreas, UserAreasCompanion{.userId = std::string("u1")},
              true, line("areaId", kRequired)),
      refused("PayrollRunWithoutPeriod", "payroll_runs", &D::payrollRuns,
              PayrollRunsCompanion{.userId = std::string("u1"), .status = PayrollStatus::draft}, true,
              line("periodStart", kRequired) + line("periodEnd", kRequired)),
      refused("PayrollLineWithoutAmount", "payroll_items", &D::payrollItems,
              PayrollItemsCompanion{.runId = std::string("r1"), .concept_ = PayrollConcept::bonus}, true,
              line("amount", kRequired)),
      refused("AuditEntryWithoutEntityType", "audit_logs", &D::auditLogs,
              AuditLogsCompanion{.action = AuditAction::login}, true, line("entityType", kRequired)),
      refused("ChangeWithoutPayload", "sync_logs", &D::syncLogs,
              SyncLogsCompanion{.commandType = std::string("create"), .entityType = std::string("product")}, true,
              line("payload", kRequired)),
      refused("ReceiptWithoutFingerprint", "protected_mutation_receipts", &D::protectedMutationReceipts,
              ProtectedMutationReceiptsCompanion{.commandId = std::string("cmd_1")}, true,
              line("requestFingerprint", kRequired)),
  };
}

// Adds one RefusedWrite per test to the fixture, so each case starts from the same new database.
class RefusedCatalogWrite : public CatalogWrites, public ::testing::WithParamInterface<RefusedWrite> {};

// Compares the whole message and then the whole table, so it notices both a changed wording and a
// write that got through in part.
TEST_P(RefusedCatalogWrite, IsRefusedWithItsExactMessageAndWritesNothing) {
  const RefusedWrite& c = GetParam();
  // A row in the table, so that an update has something it could change.
  sql("INSERT INTO products (id, name) VALUES ('p0', 'Latte')");
  sql("INSERT INTO areas (id, name) VALUES ('a0', 'Cocina')");
  // Taken after the rows above are inserted, so they belong to the expected state.
  const auto before = all(c.table);
  try {
    c.write(*db);
    // Reached only if no exception came; it ends the test at once, before the table is compared.
    FAIL() << "the write passed";
  } catch (const InvalidDataException& error) {
    // The header has a space before its line break, and the failures follow directly. For
    // TaxName101 the only line after it is "• name: Must at most be 100 characters long."
    EXPECT_EQ(error.what(), "Sorry, " + c.valuesText + " cannot be used for that because: \n" + c.failures);
  }
  const auto after = all(c.table);
  // Stops on a different row count, since the next line uses the same index for both lists.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].values(), before[i].values());
}

// Builds the list through refusedWrites() and names each test after its case, for example
// Cases/RefusedCatalogWrite.…/TaxName101.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedCatalogWrite, ::testing::ValuesIn(refusedWrites()),
                         [](const auto& info) { return info.param.name; });

// ---- Good writes and defaults -----------------------------------------------------

TEST_F(CatalogWrites, InsertsWithOnlyTheRequiredValuesReadBackTheDefaults) {
  // Taken before the insert. created_at holds whole seconds, so an insert within the same second
  // gives an equal value, which is why the check below is "greater or equal".
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  runUntilComplete(db->products().insert(ProductsCompanion::insert("Latte", {.id = std::string("p1")})));
  // map() turns a raw row into the typed row, so these checks cover the stored default and its
  // conversion together.
  const Product product = db->products().map(all("products").at(0));
  EXPECT_EQ(product.unitaryPriceBuy, 0.0);
  EXPECT_EQ(product.unitaryPriceSell, 0.0);
  EXPECT_EQ(product.stock, 0.0);
  EXPECT_EQ(product.stockMin, 0);
  EXPECT_TRUE(product.active);
  EXPECT_FALSE(product.updatedAt.has_value());
  EXPECT_GE(product.createdAt.secondsSinceEpoch(), before);

  // The user from SetUp, who was inserted without a role.
  const User user = db->users().map(all("users").at(0));
  EXPECT_EQ(user.role, UserRole::cashier);
  // The enumeration is stored as the name of its member, not as a number, so renaming a member
  // would change what stored rows mean.
  EXPECT_EQ(text(all("users").at(0).at("role")), "cashier");
  EXPECT_EQ(user.avatarPath, std::nullopt);

  // No id is given, and the id column is NOT NULL without a default, so the insert has to supply
  // one before SQLite sees the row.
  runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("USD", "D\u00f3lar")));
  const Currency currency = db->currencies().map(all("currencies").at(0));
  EXPECT_EQ(currency.exchangeRate, 1.0);
  EXPECT_EQ(currency.symbol, "$");
  EXPECT_FALSE(currency.isBase);

  // The schedule is kept as plain text: content that is not JSON is accepted and comes back
  // unchanged.
  runUntilComplete(db->fixedExpenses().insert(
      FixedExpensesCompanion::insert("Rent", "Local", 300.0, "u1", FixedExpenseFrequency::annual, "not json {")));
  const auto fixedRow = all("fixed_expenses").at(0);
  const FixedExpense fixed = db->fixedExpenses().map(fixedRow);
  EXPECT_EQ(fixed.frequencyInterval, 1);
  EXPECT_TRUE(fixed.active);
  EXPECT_EQ(fixed.lastGeneratedDate, std::nullopt);
  EXPECT_EQ(fixed.scheduleData, "not json {");
  EXPECT_EQ(text(fixedRow.at("frequency")), "annual");

  runUntilComplete(db->taxes().insert(TaxesCompanion::insert("IVA")));
  const Tax tax = db->taxes().map(all("taxes").at(0));
  EXPECT_EQ(tax.rate, 0.0);
  EXPECT_TRUE(tax.isActive);

  // Texts of any length where no bound is declared; an empty waste description.
  runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert("", 1.0, 2.0, 0.5, UnitType::kg)));
  // "i1" is no reference: the entity is named by kind and id, so SQLite does not look for such an
  // ingredient.
  runUntilComplete(db->mermas().insert(MermasCompanion::insert(StockEntityType::ingredient, "i1", MermaReason::other,
                                                               0.5, "u1", {.description = std::string()})));
  EXPECT_EQ(count("ingredients"), 1u);
  EXPECT_EQ(count("mermas"), 1u);
}

TEST_F(CatalogWrites, ConvertedRequiredColumnsAreLeftToNotNull) {
  // The check never looks at enumerations: these pass it and SQLite refuses them.
  EXPECT_THROW(runUntilComplete(db->ingredients().insert(
                   IngredientsCompanion{.name = std::string("Leche"), .unitaryPriceBuy = 1.0, .stock = 1.0,
                                        .stockMin = 0.0})),
               sqlite::Exception);
  // The module is left out here, as the unit was above. The exception type tells the two levels
  // apart: the value check throws InvalidDataException, while sqlite::Exception means the
  // statement reached the database.
  EXPECT_THROW(runUntilComplete(db->permissions().insert(PermissionsCompanion{.userId = std::string("u1")})),
               sqlite::Exception);
  // Both tables were empty before, so zero rows shows that the failed inserts left nothing behind.
  EXPECT_EQ(count("ingredients"), 0u);
  EXPECT_EQ(count("permissions"), 0u);
}

TEST_F(CatalogWrites, UniqueColumnsCompareExactlyAndOptionalCodesMayRepeatAsNull) {
  // A and B have no code, so both store null. SQLite treats nulls in a UNIQUE column as different
  // from each other, which allows any number of products without a code.
  runUntilComplete(db->products().insert(ProductsCompanion::insert("A")));
  runUntilComplete(db->products().insert(ProductsCompanion::insert("B")));
  runUntilComplete(db->products().insert(ProductsCompanion::insert("C", {.code = std::optional<std::string>("750")})));
  EXPECT_THROW(runUntilComplete(db->products().insert(ProductsCompanion::insert(
                   "D", {.code = std::optional<std::string>("750")}))),
               sqlite::Exception);
  // A, B and C remain; D was refused for repeating code 750.
  EXPECT_EQ(count("products"), 3u);

  runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", kHash)));  // "ana" exists: case counts
  EXPECT_THROW(runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", kHash))), sqlite::Exception);
  // "usd" and "USD" are two currencies, because UNIQUE compares text exactly unless the column
  // says otherwise. Only the second "USD" is refused, although its name differs.
  runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("usd", "a")));
  runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("USD", "b")));
  EXPECT_THROW(runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("USD", "c"))), sqlite::Exception);
  runUntilComplete(db->expenseCategories().insert(ExpenseCategoriesCompanion::insert("Rent")));
  runUntilComplete(db->expenseCategories().insert(ExpenseCategoriesCompanion::insert("rent")));
  EXPECT_THROW(runUntilComplete(db->expenseCategories().insert(ExpenseCategoriesCompanion::insert("Rent"))),
               sqlite::Exception);
  runUntilComplete(db->protectedMutationReceipts().insert(ProtectedMutationReceiptsCompanion::insert("cmd_1", "f")));
  // The same fingerprint under another command id is accepted: only command_id is unique.
  runUntilComplete(db->protectedMutationReceipts().insert(ProtectedMutationReceiptsCompanion::insert("cmd_2", "f")));
  // A repeated command id is refused even with a different fingerprint, so each command has at
  // most one receipt.
  EXPECT_THROW(runUntilComplete(
                   db->protectedMutationReceipts().insert(ProtectedMutationReceiptsCompanion::insert("cmd_1", "g"))),
               sqlite::Exception);
  EXPECT_EQ(count("protected_mutation_receipts"), 2u);
}

// ---- Stored enumeration names ------------------------------------------------------

TEST_F(CatalogWrites, AStoredRoleThatNamesNoMemberMakesTheRowUnreadable) {
  // The system overview counts an unparsable role as cashier; the table's own
  // rule holds for reading a row: exact member names only.
  sql("INSERT INTO users (id, name, password, role) VALUES ('u2', 'bea', 'h', 'superuser')");
  // "Admin" differs from the member admin only in its first letter, which shows that reading a
  // role respects case. Plain SQL can store such texts because the column has no CHECK on its
  // values.
  sql("INSERT INTO users (id, name, password, role) VALUES ('u3', 'cai', 'h', 'Admin')");
  // selectWhere returns raw rows and does not convert the role, so both rows can still be fetched;
  // the error comes only from map().
  const auto rows = runUntilComplete(db->users().selectWhere("id IN ('u2', 'u3')"));
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    // The try stands inside the loop so that the exception from the first row does not keep the
    // second one from being checked.
    try {
      db->users().map(row);
      FAIL() << "read a user of role " << text(row.at("role"));
    } catch (const std::invalid_argument& error) {
      // Compares the characters; a plain EXPECT_EQ on two C strings would compare their addresses.
      EXPECT_STREQ(error.what(), "No enum value with that name");
    }
  }
}

TEST_F(CatalogWrites, AuditRoleIsTheOneNullableEnumeration) {
  // An entry without a user, as for an action where nobody is signed in; both the id and the role
  // stay null.
  runUntilComplete(db->auditLogs().insert(AuditLogsCompanion::insert(AuditAction::login, "auth", {.id = std::string("l1")})));
  // The action return_ keeps its underscore when stored, because the member name is written as it
  // stands.
  runUntilComplete(db->auditLogs().insert(AuditLogsCompanion::insert(
      AuditAction::return_, "saleReturn",
      {.id = std::string("l2"), .userId = std::optional<std::string>("u1"),
       .userRole = std::optional<UserRole>(UserRole::areaWorker)})));
  const auto rows = all("audit_logs");
  const AuditLog anonymous = db->auditLogs().map(rows.at(0));
  EXPECT_EQ(anonymous.userRole, std::nullopt);
  EXPECT_EQ(anonymous.userId, std::nullopt);
  // Looks at the stored value itself: it must be a real null, not an empty text that would then
  // name no member.
  EXPECT_TRUE(sqlite::isNull(rows.at(0).at("user_role")));
  EXPECT_EQ(text(rows.at(1).at("user_role")), "areaWorker");
  EXPECT_EQ(text(rows.at(1).at("action")), "return_");
  EXPECT_EQ(db->auditLogs().map(rows.at(1)).userRole, UserRole::areaWorker);
}

// ---- References ------------------------------------------------------------------

TEST_F(CatalogWrites, DeletingAUserCascadesGrantsUnlessHistoryHoldsIt) {
  // These rows are written in plain SQL because they only prepare the case; the columns left out
  // take their defaults.
  sql("INSERT INTO areas (id, name) VALUES ('a1', 'Bar')");
  sql("INSERT INTO users (id, name, password) VALUES ('u2', 'bea', 'h')");
  // Both users get the same permission and area, so the audit entry added below for u1 is the only
  // thing that can make their deletion end differently.
  for (const char* user : {"u1", "u2"}) {
    runUntilComplete(db->permissions().insert(PermissionsCompanion::insert(user, TarvexModules::pos)));
    runUntilComplete(db->userAreas().insert(UserAreasCompanion::insert(user, "a1")));
  }
  runUntilComplete(db->auditLogs().insert(
      AuditLogsCompanion::insert(AuditAction::login, "auth", {.userId = std::optional<std::string>("u1")})));

  // audit_logs references the user without a delete rule, so SQLite refuses to delete u1. The
  // statement fails as a whole, which also undoes the cascade to u1's permission and area.
  EXPECT_THROW(runUntilComplete(db->users().deleteWhere("id = 'u1'")), sqlite::Exception);
  // Nothing but permissions and areas points to u2, and both references cascade, so the delete
  // passes and takes those rows along.
  runUntilComplete(db->users().deleteWhere("id = 'u2'"));
  EXPECT_EQ(count("users"), 1u);
  EXPECT_EQ(count("permissions"), 1u);  // u1's, kept with its user
  EXPECT_EQ(count("user_areas"), 1u);
}

TEST_F(CatalogWrites, DeletingCatalogRowsCascadesOrClearsTheirReferences) {
  sql("INSERT INTO areas (id, name) VALUES ('a1', 'Bar')");
  sql("INSERT INTO taxes (id, name) VALUES ('t1', 'IVA')");
  sql("INSERT INTO product_categories (id, name) VALUES ('c1', 'Bebidas')");
  // The product points to all three parents, so each of their deletions below has one reference to
  // clear.
  runUntilComplete(db->products().insert(ProductsCompanion::insert(
      "Latte", {.id = std::string("p1"), .areaId = std::optional<std::string>("a1"),
                .taxId = std::optional<std::string>("t1"), .categoryId = std::optional<std::string>("c1")})));
  runUntilComplete(db->ingredients().insert(
      IngredientsCompanion::insert("Leche", 1.0, 5.0, 1.0, UnitType::l, {.id = std::string("i1")})));
  runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("p1", "i1", 0.2)));
  // The key is the pair of product and ingredient, so a second line for the same pair is refused
  // even though its quantity differs.
  EXPECT_THROW(runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("p1", "i1", 0.3))),
               sqlite::Exception);
  // supplier_id is plain text without a foreign key, so an id that names no supplier is accepted.
  runUntilComplete(db->purchases().insert(PurchasesCompanion::insert(
      6.0, "u1", {.id = std::string("b1"), .supplierId = std::optional<std::string>("no such supplier")})));
  // Quantity 2.0 at price 3.0 with total 6.0. The total is stored as a value of its own, so it can
  // still be read after the product is gone.
  runUntilComplete(db->purchaseItems().insert(PurchaseItemsCompanion::insert(
      "b1", 2.0, 3.0, 6.0, {.productId = std::optional<std::string>("p1")})));
  runUntilComplete(db->stockMovements().insert(
      StockMovementsCompanion::insert(StockEntityType::product, "p1", MovementType::in_, 1.0, "u1")));

  // Deletes the three parents while the product still points to them. The rule is SET NULL, so the
  // deletes pass and the product stays without area, tax and category.
  runUntilComplete(db->areas().deleteWhere("1 = 1"));
  runUntilComplete(db->taxes().deleteWhere("1 = 1"));
  runUntilComplete(db->productCategories().deleteWhere("1 = 1"));
  const Product product = db->products().map(all("products").at(0));
  EXPECT_EQ(product.areaId, std::nullopt);
  EXPECT_EQ(product.taxId, std::nullopt);
  EXPECT_EQ(product.categoryId, std::nullopt);

  // One delete with three outcomes: the recipe line goes with the product, the purchase line stays
  // with its product cleared, and the stock movement is not touched.
  runUntilComplete(db->products().deleteWhere("id = 'p1'"));
  EXPECT_EQ(count("product_ingredients"), 0u);
  const PurchaseItem line = db->purchaseItems().map(all("purchase_items").at(0));
  EXPECT_EQ(line.productId, std::nullopt);
  EXPECT_EQ(line.total, 6.0);
  EXPECT_EQ(count("stock_movements"), 1u);  // kind and id, no reference
  // Still holds the unknown id, since nothing checks or clears a column without a reference.
  EXPECT_EQ(db->purchases().map(all("purchases").at(0)).supplierId, "no such supplier");

  // Purchase lines belong to their purchase and cascade with it, unlike their link to the product,
  // which was only cleared.
  runUntilComplete(db->purchases().deleteWhere("id = 'b1'"));
  EXPECT_EQ(count("purchase_items"), 0u);
}

TEST_F(CatalogWrites, ACurrencyWithRatesAndARunsLinesFollowTheirReferences) {
  runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("EUR", "Euro", {.id = std::string("c1")})));
  // A given createdAt replaces the default, so the exact second 1000 can be checked after reading
  // the row back.
  runUntilComplete(db->exchangeRates().insert(ExchangeRatesCompanion::insert(
      "c1", 410.0, {.createdAt = DateTime::fromSeconds(1000)})));
  // exchange_rates references the currency without a delete rule, so one rate is enough to keep
  // the currency from being deleted.
  EXPECT_THROW(runUntilComplete(db->currencies().deleteWhere("id = 'c1'")), sqlite::Exception);
  EXPECT_EQ(db->exchangeRates().map(all("exchange_rates").at(0)).createdAt, DateTime::fromSeconds(1000));
  // The order matters: once the rates are gone, the same delete that failed above passes.
  runUntilComplete(db->exchangeRates().deleteWhere("1 = 1"));
  runUntilComplete(db->currencies().deleteWhere("id = 'c1'"));
  EXPECT_EQ(count("currencies"), 0u);

  // Seconds 0 to 86400 cover one day. The run gets a fixed id so that the lines below can point to
  // it.
  runUntilComplete(db->payrollRuns().insert(PayrollRunsCompanion::insert(
      "u1", DateTime::fromSeconds(0), DateTime::fromSeconds(86400), PayrollStatus::draft, {.id = std::string("r1")})));
  for (double amount : {1.0, 2.0, 3.0}) {
    runUntilComplete(db->payrollItems().insert(PayrollItemsCompanion::insert("r1", PayrollConcept::manual, amount)));
  }
  // Not given on insert, so this reads the column default 0 back as false.
  EXPECT_FALSE(db->payrollItems().map(all("payroll_items").at(0)).suggested);
  EXPECT_EQ(text(all("payroll_runs").at(0).at("status")), "draft");
  // Payroll lines cascade with their run, so one delete removes the run and its three lines.
  runUntilComplete(db->payrollRuns().deleteWhere("id = 'r1'"));
  EXPECT_EQ(count("payroll_items"), 0u);
}

// ---- Change log and settings ------------------------------------------------------

TEST_F(CatalogWrites, ChangeLogIdsRiseAndAreNeverReused) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) {
    // insert() returns the key that SQLite assigned to the new row, which the check of first.id
    // below confirms.
    ids.push_back(runUntilComplete(db->syncLogs().insert(SyncLogsCompanion::insert("create", "product", "{}"))));
  }
  // Only the order is checked; the log promises rising ids, not consecutive ones.
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  const SyncLog first = db->syncLogs().map(all("sync_logs").at(0));
  EXPECT_EQ(first.id, ids[0]);
  // opType is its own column with the default "update" and does not follow the command type, which
  // is "create" here.
  EXPECT_EQ(first.opType, "update");

  // Emptying the table is the critical case: a plain integer key would start again at 1, while
  // AUTOINCREMENT remembers the highest id ever used and continues above it.
  runUntilComplete(db->syncLogs().deleteWhere("1 = 1"));
  const std::int64_t next = runUntilComplete(db->syncLogs().insert(SyncLogsCompanion::insert("delete", "sale", "{}")));
  EXPECT_GT(next, ids[2]);
}

TEST_F(CatalogWrites, ASettingIsOneRowPerExactKey) {
  const AppSetting first{.key = "locale", .value = "es", .updatedAt = DateTime::fromSeconds(1000)};
  const AppSetting second{.key = "locale", .value = "en", .updatedAt = DateTime::fromSeconds(2000)};
  // updateOnConflict inserts the row if its key is new and otherwise writes the new values over
  // the existing row, so saving a setting needs no lookup first.
  runUntilComplete(db->appSettings().insertRow(first, InsertMode::updateOnConflict));
  runUntilComplete(db->appSettings().insertRow(second, InsertMode::updateOnConflict));
  // "Locale" differs from "locale" in case only and becomes a row of its own; its empty value is
  // accepted.
  runUntilComplete(db->appSettings().insertRow({.key = "Locale", .value = "", .updatedAt = DateTime::fromSeconds(3)},
                                               InsertMode::updateOnConflict));
  const auto rows = all("app_settings");
  ASSERT_EQ(rows.size(), 2u);
  // The whole row is compared, so the second write must have replaced the time as well as the
  // value.
  EXPECT_EQ(db->appSettings().map(rows[0]), second);
  EXPECT_EQ(db->appSettings().map(rows[1]).value, "");
  // deleteWhere returns the number of deleted rows; a key that does not exist gives 0, not an
  // error.
  EXPECT_EQ(runUntilComplete(db->appSettings().deleteWhere("key = 'missing'")), 0);
}

// ---- The password hash stays out of texts --------------------------------------------

TEST_F(CatalogWrites, NoRefusalTextShowsThePasswordHash) {
  // The name of 256 characters makes the insert fail while the companion holds the hash, so the
  // refusal has every chance to repeat it.
  const UsersCompanion values = UsersCompanion::insert(k256, kHash, {.avatarPath = std::optional<std::string>()});
  // Even the field name is left out, so the text does not reveal that a password was given.
  EXPECT_EQ(values.toString().find("password"), std::string::npos);
  EXPECT_EQ(values.toString().find(kHash), std::string::npos);
  try {
    runUntilComplete(db->users().insert(values));
    FAIL();
  } catch (const InvalidDataException& error) {
    // Both text forms of the exception are searched, because either may end up in a log or on
    // screen.
    EXPECT_EQ(std::string(error.what()).find(kHash), std::string::npos);
    EXPECT_EQ(error.toString().find(kHash), std::string::npos);
  }
  // A refusal by SQLite itself (a duplicate name) names the statement, not the hash.
  try {
    // The values pass the check here, but SetUp has already stored "ana", so it is the UNIQUE
    // constraint that refuses them.
    runUntilComplete(db->users().insert(UsersCompanion::insert("ana", kHash)));
    FAIL();
  } catch (const sqlite::Exception& error) {
    EXPECT_EQ(std::string(error.what()).find(kHash), std::string::npos) << error.what();
    // The expanded statement is where bound values would appear in place of their placeholders, so
    // it is searched separately from the message.
    EXPECT_EQ(error.expandedSql().find(kHash), std::string::npos) << error.expandedSql();
  }
  try {
    // No user has the id u9, so this update changes no row and passes. The next two steps add
    // "bea" and then try to rename her to the taken name "ana", which is the write that must fail.
    runUntilComplete(db->users().update(UsersCompanion{.name = std::string("ana"), .password = std::string(kHash)},
                                        "id = 'u9'"));
    runUntilComplete(db->users().insert(UsersCompanion::insert("bea", kHash)));
    runUntilComplete(db->users().update(UsersCompanion{.name = std::string("ana"), .password = std::string(kHash)},
                                        "name = 'bea'"));
    FAIL();
  } catch (const sqlite::Exception& error) {
    EXPECT_EQ(std::string(error.what()).find(kHash), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace tarvex
