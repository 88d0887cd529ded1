// SPDX-License-Identifier: MIT
// The server records the writes of a client terminal: each accepted product,
// ingredient, supplier and expense write is in the server's audit log once,
// under the user signed in on the terminal, and reaches the terminal's own
// log once; a refused write leaves no entry at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

class ServerAuditOfTerminalWritesTest : public testing::RemoteShopFixture {
 protected:
  /// The server's entries of one row, oldest first, as "action user name".
  std::string auditOf(const std::string& entityType, const std::string& id) {
    return text("SELECT group_concat(entry, ', ') FROM (SELECT action || ' ' || user_id || ' ' || user_name AS entry "
                "FROM audit_logs WHERE entity_type = '" + entityType + "' AND entity_id = '" + id +
                "' ORDER BY created_at, rowid)");
  }

  static void accepted(const CommandResult& result) {
    ASSERT_TRUE(result.success) << result.errorMessage.value_or("");
  }
};

TEST_F(ServerAuditOfTerminalWritesTest, EachAcceptedWriteIsAuditedOnceByTheServerUnderTheSignedInUser) {
  auto products = repository(productRepositoryProvider);
  Product coffee = runUntilComplete(products->getById("p1")).value();
  coffee.name = "Café solo";
  accepted(runUntilComplete(products->update(coffee)));

  auto ingredients = repository(ingredientRepositoryProvider);
  Ingredient bread = runUntilComplete(ingredients->getById("i1")).value();
  bread.stockMin = 4;
  accepted(runUntilComplete(ingredients->update(bread)));

  auto suppliers = repository(supplierRepositoryProvider);
  Supplier mill{.id = "sp1", .name = "Molinos", .createdAt = DateTime::now()};
  accepted(runUntilComplete(suppliers->create(mill)));
  mill.phone = "555-0101";
  accepted(runUntilComplete(suppliers->update(mill)));

  auto expenses = repository(expenseRepositoryProvider);
  Expense light{.id = "e1", .category = "Luz", .description = "Factura", .amount = 40, .userId = "u-ana",
                .createdAt = DateTime::now()};
  accepted(runUntilComplete(expenses->create(light)));
  light.amount = 45;
  accepted(runUntilComplete(expenses->update(light, "Factura corregida")));

  EXPECT_EQ(auditOf("product", "p1"), "update u-ana ana");
  EXPECT_EQ(auditOf("ingredient", "i1"), "update u-ana ana");
  EXPECT_EQ(auditOf("supplier", "sp1"), "create u-ana ana, update u-ana ana");
  EXPECT_EQ(auditOf("expense", "e1"), "create u-ana ana, update u-ana ana");
  EXPECT_EQ(text("SELECT reason FROM audit_logs WHERE entity_id = 'e1' AND action = 'update'"), "Factura corregida");
  EXPECT_EQ(count("audit_logs"), 6);
  // The terminal sends no entry of its own: its log holds the server's, once each.
  const std::string written = "FROM audit_logs WHERE entity_type IN ('product', 'ingredient', 'supplier', 'expense')";
  awaitReplica("SELECT COUNT(*) " + written, "6");
  EXPECT_EQ(terminal->text("SELECT COUNT(DISTINCT id) " + written), "6");
  EXPECT_EQ(terminal->text("SELECT group_concat(DISTINCT user_id) " + written), "u-ana");
}

TEST_F(ServerAuditOfTerminalWritesTest, ARefusedWriteLeavesNoEntry) {
  auto expenses = repository(expenseRepositoryProvider);
  exec("INSERT INTO expenses (id, category, description, amount, user_id) VALUES ('e1', 'Luz', 'Factura', 40, 'u-ana')");
  Expense light{.id = "e1", .category = "Luz", .description = "Factura", .amount = 45, .userId = "u-ana",
                .createdAt = DateTime::now()};
  EXPECT_FALSE(runUntilComplete(expenses->update(light, "  ")).success);  // an edit needs its reason

  // A cashier's terminal may not touch the catalogue.
  addUser("u-caja", "caja", "secret", UserRole::cashier);
  testing::SyncClientTerminal till(folder.path() / "till");
  till.signInAndLoad(chosen(), "caja", "secret");
  till.container->read(syncModeProvider.notifier())->setClientMode();
  auto products = till.container->read(productRepositoryProvider);
  Product coffee = runUntilComplete(products->getById("p1")).value();
  coffee.name = "Café gratis";
  const CommandResult refused = runUntilComplete(products->update(coffee));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.errorMessage, "Sin permiso para esta operación");

  EXPECT_EQ(text("SELECT name FROM products WHERE id = 'p1'"), "Café");
  EXPECT_EQ(count("audit_logs"), 0);
}

}  // namespace
}  // namespace tarvex
