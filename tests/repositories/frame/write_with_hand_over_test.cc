// SPDX-License-Identifier: MIT
// Writes through their repositories with the process's own interceptor, in
// local and in server mode: a write commits with its audit entry and (on a
// server) its change-log rows, or none of them. A write the database refuses
// leaves no audit entry and no change-log row; a write whose audit entry
// cannot be stored is not stored either, and says so.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/users.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/sync_interceptor.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/sales/sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/suppliers/supplier_repository.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/users/users_repository_provider.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Runs several kinds of repository write against a SQLite file in a temporary folder and compares
// what is stored before and after. The table from handedOverWrites() pairs a write with the SQL
// statement it makes on its main table and the change-log entity types it should add. The tests
// loop over that table in local and then in server mode on one and the same database. So the test
// whose writes commit puts rows back between the modes, while the tests of failing writes rely on
// stored() giving the same text after each attempt.
class WriteWithHandOverTest : public ::testing::Test {
 public:
  WriteWithHandOverTest() {
    // Captured by value below, so the path stays valid however late the provider opens the store.
    const std::filesystem::path prefs = folder.path() / "prefs";
    // Only the database and the preferences are replaced. Overriding syncInterceptorProvider here
    // as well would cut out the audit and change-log writing that the tests check.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
    // The user goes in first because the turn and the cart below name u-ana.
    runUntilComplete(database->users().insert(
        UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = std::string("u-ana"), .role = UserRole::admin})));
    // p1 is the product that can be sold, and p0, with a stock of -1, is the one whose checkout is
    // expected to be refused. The active pre-sale ps1 on cart c1 is what the first checkout()
    // finds, and sup-old is the row that the supplier update and delete work on.
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'u-ana', 1700000000, 0);"
         "INSERT INTO products (id, name, unitary_price_sell, stock) VALUES ('p1', 'Café', 2.5, 10), ('p0', 'Agotado', 1, -1);"
         "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo');"
         "INSERT INTO cart_instances (id, user_id, name) VALUES ('c1', 'u-ana', 'Mesa 1');"
         "INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('ps1', 'c1', 'active');"
         "INSERT INTO suppliers (id, name) VALUES ('sup-old', 'Molinos');");
    // Uses the same id as the row inserted above and as the sale's servedByUserId, so the session
    // and the stored rows agree on who acts.
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  }
  ~WriteWithHandOverTest() override {
    // The container goes before the database is closed, because its providers share that database.
    // The close is then awaited while the folder holding the file still exists.
    container.reset();
    runUntilComplete(database->close());
  }

  void exec(const std::string& sql) { runUntilComplete(database->customStatement(sql)); }
  // Takes one SELECT of a single column, without a closing semicolon, because it is wrapped as a
  // scalar subquery. The cast lets counts and decimals be read as strings; without it std::get
  // would throw on a number. A SELECT that finds no row yields NULL, so "no row", NULL and empty
  // text all come back as an empty string.
  std::string text(const std::string& sql) {
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  /// Everything a write may touch, as text: compared before and after a failed one.
  std::string stored() {
    // Suppliers and products are listed with their names because an update leaves the count
    // unchanged: renaming sup-old turns "sup-old:Molinos" into "sup-old:Molinos SA". The pre-sale
    // status and the turn's accumulated sales show in the same way a checkout that was only partly
    // undone. The audit and change-log counts come last, so a stray entry also changes the text.
    return text("SELECT group_concat(id || ':' || name, ',') FROM suppliers") + " " +
           text("SELECT group_concat(id || ':' || name, ',') FROM products") + " " +
           text("SELECT COUNT(*) FROM currencies") + " " + text("SELECT COUNT(*) FROM expenses") + " " +
           text("SELECT COUNT(*) FROM users") + " " + text("SELECT COUNT(*) FROM app_settings") + " | " +
           text("SELECT COUNT(*) FROM sales") + " " + text("SELECT COUNT(*) FROM sale_items") + " " +
           text("SELECT group_concat(id || ':' || status, ',') FROM pre_sales") + " " +
           text("SELECT accumulated_sales FROM working_turns") + " | " + text("SELECT COUNT(*) FROM audit_logs") +
           " " + text("SELECT COUNT(*) FROM sync_logs");
  }

  void setMode(SyncOperationMode mode) {
    auto modes = container->read(syncModeProvider.notifier());
    // Only server is told apart: any other mode selects local. The choice lives in the container
    // and holds for later writes until the next call.
    mode == SyncOperationMode::server ? modes->setServerMode() : modes->setLocalMode();
  }

  /// One unit of `productId` paid on the cart's active pre-sale.
  Task<void> checkout(std::string productId) {
    // Looked up on each call rather than fixed at ps1: the commit test checks out once per mode on
    // the same cart, and restoreRows() does not make ps1 active again.
    const std::string preSaleId = text("SELECT id FROM pre_sales WHERE cart_instance_id = 'c1' AND status = 'active'");
    // One unit at p1's stored price of 2.5, so the line total, the subtotal, the total and the
    // amount paid are all 2.5 and no change is due.
    Checkout sale{.sale = NewSale{.workingTurnId = "t1",
                                  .paymentMethod = "cash",
                                  .total = 2.5,
                                  .amountPaid = 2.5,
                                  .subtotal = 2.5,
                                  .servedByUserId = "u-ana",
                                  .items = {SaleLineInput{.price = 2.5, .productId = productId, .quantity = 1, .total = 2.5}}},
                  .cartInstanceId = "c1",
                  .preSaleId = preSaleId};
    // There is no result to check here: a refused checkout reaches the caller as an exception from
    // the await.
    auto paying = container->read(salesRepositoryProvider)->checkout(std::move(sale));
    co_await std::move(paying);
  }
  Task<void> writeSupplier(Supplier supplier, bool update) {
    // Holding the shared pointer in the coroutine keeps the repository alive until the write has
    // finished.
    std::shared_ptr<SupplierRepository> suppliers = container->read(supplierRepositoryProvider);
    auto writing = update ? suppliers->update(std::move(supplier)) : suppliers->create(std::move(supplier));
    const CommandResult result = co_await std::move(writing);
    // Turns a failed result into an exception, so that a supplier write fails in the same way as a
    // checkout and the tests can catch both alike.
    throwIfFailed(result);
  }

  /// Puts the rows the write kinds create or change back as they were.
  void restoreRows() {
    // Undoes the table's writes with plain SQL, past the repositories. In table order sup-old is
    // renamed and then deleted, so the insert brings it back as "Molinos". OR IGNORE skips the
    // insert if the row is still there, and in that case a changed name would stay. Sales, audit
    // entries and change-log rows are left in place, which is why the commit test measures growth
    // and not totals.
    exec("DELETE FROM suppliers WHERE id = 'sup-new'; INSERT OR IGNORE INTO suppliers (id, name) VALUES ('sup-old', 'Molinos');"
         "DELETE FROM currencies WHERE id = 'cur-new'; DELETE FROM expenses WHERE id = 'e-new';"
         "DELETE FROM users WHERE id = 'u-new'; DELETE FROM app_settings WHERE key = 'businessName';"
         "UPDATE products SET name = 'Café' WHERE id = 'p1'");
  }

  // Must stay the first member: the database's initializer reads its path, and members are
  // destroyed in reverse order, so the folder outlives the database object.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

// One row of the table of writes. The statement and the table name are pasted into a trigger, as
// in "BEFORE INSERT ON sales", so they must be valid SQL and name something the write really does,
// or the refusal test would see no failure.
struct HandedOverWrite {
  std::string name;
  // Gets the running test as an argument to reach its container and database. A failure has to
  // leave the task as an exception.
  std::function<Task<void>(WriteWithHandOverTest&)> write;
  std::string table;      ///< the write's main table
  std::string statement;  ///< the statement the write makes on it
  /// The change-log rows a server writes for it, by entity type in order.
  std::vector<std::string> logged;
};

// The order matters where writes commit: sup-old must be updated before it is deleted. The logged
// types are compared in sequence, so an audit entry has to come before the rows it covers. A
// checkout logs ten rows, four of them audit entries, and each of the other writes logs two.
std::vector<HandedOverWrite> handedOverWrites() {
  return {
      {"checkout", [](WriteWithHandOverTest& t) { return t.checkout("p1"); }, "sales", "INSERT",
       {"auditLog", "sale", "saleItem", "workingTurn", "auditLog", "preSale", "auditLog", "preSale", "auditLog",
        "cartInstance"}},
      {"supplier create",
       [](WriteWithHandOverTest& t) { return t.writeSupplier(Supplier{.id = "sup-new", .name = "Lácteos"}, false); },
       "suppliers", "INSERT", {"auditLog", "supplier"}},
      {"supplier update",
       [](WriteWithHandOverTest& t) { return t.writeSupplier(Supplier{.id = "sup-old", .name = "Molinos SA"}, true); },
       "suppliers", "UPDATE", {"auditLog", "supplier"}},
      {"supplier delete",
       [](WriteWithHandOverTest& t) -> Task<void> {
         // The coroutine lambdas take the test as a parameter and capture nothing. Captures would
         // live in the lambda object and could be gone after a suspension, while parameters are
         // kept in the coroutine's own frame.
         auto removing = t.container->read(supplierRepositoryProvider)->deleteById("sup-old");
         throwIfFailed(co_await std::move(removing));
       },
       "suppliers", "DELETE", {"auditLog", "supplier"}},
      {"currency create",
       [](WriteWithHandOverTest& t) -> Task<void> {
         auto writing = t.container->read(currencyRepositoryProvider)
                            ->create(Currency{.id = "cur-new", .code = "EUR", .name = "Euro", .exchangeRate = 1.1,
                                              .symbol = "€", .isBase = false});
         throwIfFailed(co_await std::move(writing));
       },
       "currencies", "INSERT", {"auditLog", "currency"}},
      {"product update",
       [](WriteWithHandOverTest& t) -> Task<void> {
         // Reads the stored product first, so that the update changes the name alone and sends the
         // other fields back as they were read.
         std::shared_ptr<ProductRepository> products = t.container->read(productRepositoryProvider);
         auto reading = products->getById("p1");
         // Dereferencing is valid because the constructor inserts p1 and no write in the table
         // deletes it.
         Product product = *co_await std::move(reading);
         product.name = "Café doble";
         auto writing = products->update(std::move(product));
         throwIfFailed(co_await std::move(writing));
       },
       "products", "UPDATE", {"auditLog", "product"}},
      {"expense create",
       [](WriteWithHandOverTest& t) -> Task<void> {
         auto writing = t.container->read(expenseRepositoryProvider)
                            ->create(Expense{.id = "e-new", .category = "Luz", .description = "Recibo", .amount = 40,
                                             .userId = "u-ana", .createdAt = DateTime::now()});
         throwIfFailed(co_await std::move(writing));
       },
       "expenses", "INSERT", {"auditLog", "expense"}},
      {"user create",
       [](WriteWithHandOverTest& t) -> Task<void> {
         auto writing = t.container->read(usersRepositoryProvider)
                            ->create(User{.id = "u-new", .name = "beto", .password = "secreto", .role = UserRole::cashier});
         throwIfFailed(co_await std::move(writing));
       },
       "users", "INSERT", {"auditLog", "user"}},
      {"setting",
       [](WriteWithHandOverTest& t) -> Task<void> {
         // Awaited without throwIfFailed, so a refused setting has to surface as an exception from
         // the await itself.
         auto writing = t.container->read(appSettingRepositoryProvider)->set("businessName", "Café Sol");
         co_await std::move(writing);
       },
       "app_settings", "INSERT", {"auditLog", "appSetting"}},
  };
}

// Local comes first, so the commit test starts by showing that the change log stays empty before
// the server pass fills it.
const SyncOperationMode kHandOverModes[] = {SyncOperationMode::local, SyncOperationMode::server};

TEST_F(WriteWithHandOverTest, AWriteCommitsWithItsAuditEntryAndOnAServerItsChangeLogRows) {
  for (const SyncOperationMode mode : kHandOverModes) {
    setMode(mode);
    for (const HandedOverWrite& kind : handedOverWrites()) {
      SCOPED_TRACE(kind.name + " in " + std::string(nameOf(mode)) + " mode");
      const std::string audits = text("SELECT COUNT(*) FROM audit_logs");
      // Marks where the change log ends before the write. IFNULL turns an empty log into 0;
      // otherwise text() would return an empty string and the "id > " condition built from it
      // would not parse.
      const std::string seq = text("SELECT IFNULL(MAX(id), 0) FROM sync_logs");
      runUntilComplete(kind.write(*this));
      // Compared as numbers because as text "10" sorts before "9". The check is for growth and not
      // for exactly one entry, since a checkout adds several.
      EXPECT_GT(std::stoi(text("SELECT COUNT(*) FROM audit_logs")), std::stoi(audits));
      // Only rows newer than the mark are joined, in id order, giving for example "auditLog
      // supplier". With no new rows the result is NULL, which text() returns as the empty string
      // expected in local mode.
      const std::string logged =
          text("SELECT group_concat(entity_type, ' ') FROM (SELECT entity_type FROM sync_logs WHERE id > " + seq +
               " ORDER BY id)");
      std::string expected;
      // Joins with a space between types but none in front, to match the separator of
      // group_concat.
      for (const std::string& type : kind.logged) expected += (expected.empty() ? "" : " ") + type;
      EXPECT_EQ(logged, mode == SyncOperationMode::server ? expected : "");
    }
    // The rows as they were, for the next mode.
    restoreRows();
  }
}

TEST_F(WriteWithHandOverTest, ARefusedWriteLeavesNoAuditEntryAndNoChangeLogRow) {
  for (const SyncOperationMode mode : kHandOverModes) {
    setMode(mode);
    SCOPED_TRACE(std::string(nameOf(mode)) + " mode");
    // One snapshot serves the whole mode: as long as each refused write leaves nothing behind, it
    // also holds for the next one.
    const std::string before = stored();
    // Refused by the checkout's own rule, then by the database for each kind.
    EXPECT_NE(failureOf([&] { runUntilComplete(checkout("p0")); }), "no failure");
    EXPECT_EQ(stored(), before);
    for (const HandedOverWrite& kind : handedOverWrites()) {
      SCOPED_TRACE(kind.name);
      // ABORT takes back only the statement that hit the trigger, not what the transaction did
      // earlier. Audit entries or rows written before it disappear only if the write rolls back as
      // a whole, and the comparison with the snapshot checks that. A trigger for UPDATE or DELETE
      // fires only on matching rows, so p1 and sup-old must still exist.
      exec("CREATE TRIGGER refuse BEFORE " + kind.statement + " ON " + kind.table +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
      // Looks for the trigger's own text, so that a write failing for another reason, or not
      // failing at all, does not pass.
      EXPECT_NE(failureOf([&] { runUntilComplete(kind.write(*this)); }).find("refused"), std::string::npos);
      // Dropped before the next kind, whose trigger has the same name and which may write to the
      // same table.
      exec("DROP TRIGGER refuse");
      EXPECT_EQ(stored(), before);
    }
  }
}

TEST_F(WriteWithHandOverTest, AWriteWhoseAuditEntryCannotBeStoredIsNotStored) {
  // Stays in place for both modes, since no write in this test is meant to succeed.
  exec("CREATE TRIGGER audit_down BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit log full'); END");
  for (const SyncOperationMode mode : kHandOverModes) {
    setMode(mode);
    SCOPED_TRACE(std::string(nameOf(mode)) + " mode");
    const std::string before = stored();
    for (const HandedOverWrite& kind : handedOverWrites()) {
      SCOPED_TRACE(kind.name);
      std::string failure;
      // Only HandOverFailed is caught. A bare database error would escape and fail the test, so
      // the check covers the kind of error as well as its text.
      try {
        runUntilComplete(kind.write(*this));
        // Reached only if the write went through; the text lacks "audit log full", so the
        // expectation below fails and prints it.
        failure = "no failure";
      } catch (const HandOverFailed& e) {
        failure = e.what();
      }
      EXPECT_NE(failure.find("audit log full"), std::string::npos) << failure;
      EXPECT_EQ(stored(), before);
    }
  }
}

}  // namespace
}  // namespace tarvex
