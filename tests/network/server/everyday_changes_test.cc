// SPDX-License-Identifier: MIT
// The everyday changes of protected kinds, over the wire: the floor and the
// kitchen change an open kitchen order's send strategy and its lines' notes
// without a reason, and anyone changes their own avatar; a delivered or
// cancelled order, another user's avatar and an order's priority stay an
// administrator's edit with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/daos/comandas_dao.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

// Signs five users into a shop server and sends custom commands through their sockets, judging
// each by its reply and by whether the change log grew. SetUp stores one order that is still open
// and two that are closed, so the same action can be tried on both sides of the rule. The cases
// share one database and run in order, and the rows are read back at the end to confirm that
// accepted changes stayed and refused ones left no trace.
class EverydayChangesTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    addUser("u-mozo", "mozo", "secret", UserRole::waiter);
    addUser("u-cocina", "cocina", "secret", UserRole::areaWorker);
    addUser("u-caja", "caja", "secret", UserRole::cashier);
    addUser("u-stock", "stock", "secret", UserRole::manager);
    // Each user gets a single module. The stock keeper has none that covers kitchen orders and is
    // turned away with the general permission message, while the waiter and the cook get as far as
    // the check for protected edits.
    exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u-mozo', 'pos'), "
         "('m2', 'u-cocina', 'comandas'), ('m3', 'u-caja', 'pos'), ('m4', 'u-stock', 'inventory')");
    order("k-open", ComandaStatus::pendiente);
    order("k-done", ComandaStatus::entregado);
    order("k-off", ComandaStatus::cancelado);
  }

  /// An order of the coffee in the kitchen, its line noted "sin azúcar".
  void order(const std::string& id, ComandaStatus status) {
    testing::runUntilComplete(database->comandasDao().createComanda(
        "cocina", {ComandaItemInput{.notes = std::string("sin azúcar"), .productId = "p1", .quantity = 1}}, "ps1",
        ComandaStatus::pendiente, "t1", {.id = id}));
    // The order is first created as pending and its status is then set by SQL. This reaches the
    // closed states directly, without passing through the rules for status changes.
    if (status != ComandaStatus::pendiente) {
      exec("UPDATE comandas SET status = '" + std::string(enumName(status)) + "' WHERE id = '" + id + "'");
    }
  }

  testing::TestSyncSocket& signedIn(const std::string& name) {
    testing::TestSyncSocket& socket = session();
    // A fatal assertion cannot be used in a function that returns a value, so a failed sign-in is
    // reported with the user's name and the test goes on.
    EXPECT_EQ(socket.signIn(name, "secret")["payload"]["success"], true) << name;
    return socket;
  }

  std::string notesOf(const std::string& id) {
    return text("SELECT notes FROM comanda_items WHERE comanda_id = '" + id + "'");
  }
};

Json everydayStrategy(const std::string& status) { return Json{{"status", status}, {"dependsOnProductId", "p2"}}; }
// The order is named inside the data. The new note differs from the "sin azúcar" stored with each
// order, so a later read shows whether the change was applied.
Json everydayNotes(const std::string& comandaId) {
  return Json{{"comandaId", comandaId}, {"productId", "p1"}, {"notes", "doble"}};
}

TEST_F(EverydayChangesTest, OpenKitchenOrdersAndOnesOwnAvatarNeedNoReason) {
  testing::TestSyncSocket& waiter = signedIn("mozo");
  testing::TestSyncSocket& cook = signedIn("cocina");
  testing::TestSyncSocket& cashier = signedIn("caja");
  testing::TestSyncSocket& stockKeeper = signedIn("stock");
  testing::TestSyncSocket& admin = anaSession();

  const std::string noRight = "Bad state: Rol sin permiso de edición de registros";
  struct Case {
    testing::TestSyncSocket* from;
    std::string entityType;
    std::string action;
    std::optional<std::string> entityId;
    Json data;
    std::string error;  // empty: accepted
  };
  // The order of the rows matters: the first moves k-open to bloqueado, and the later refusal
  // names that state in "bloqueado → entregado". The note changes carry no entity id, because
  // their data names the order.
  const std::vector<Case> cases = {
      {&waiter, "comanda", "updateComandaSendStrategy", "k-open", everydayStrategy("bloqueado"), ""},
      {&cook, "comanda", "updateComandaItemNotes", std::nullopt, everydayNotes("k-open"), ""},
      {&waiter, "comanda", "updateComandaItemNotes", std::nullopt, everydayNotes("k-done"), noRight},
      {&cook, "comanda", "updateComandaSendStrategy", "k-off", everydayStrategy("pendiente"), noRight},
      {&admin, "comanda", "updateComandaItemNotes", std::nullopt, everydayNotes("k-done"), "Bad state: Motivo obligatorio"},
      {&stockKeeper, "comanda", "updateComandaItemNotes", std::nullopt, everydayNotes("k-open"),
       "Sin permiso para esta operación"},
      {&waiter, "comanda", "updateComandaPriority", "k-open", Json{{"priority", 9}}, noRight},
      // The order's own rules still hold: a send strategy cannot deliver it.
      {&waiter, "comanda", "updateComandaSendStrategy", "k-open", everydayStrategy("entregado"),
       "Exception: Transición de estado no válida: bloqueado → entregado"},
      {&cashier, "user", "updateAvatarPath", "u-caja", Json{{"avatarPath", "u-caja.png"}}, ""},
      {&cashier, "user", "updateAvatarPath", "u-mozo", Json{{"avatarPath", "u-caja.png"}}, noRight},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Numbered from 1 so that each command has an id of its own and none is taken for a repeat of
    // an earlier one.
    const std::string id = "cmd_everyday_" + std::to_string(++index);
    SCOPED_TRACE(id + " " + c.action + " " + c.data.dump());
    const std::int64_t logged = count("sync_logs");
    const testing::WireOutcome outcome = send(*c.from, customCommand(id, c.entityType, c.action, c.data, c.entityId));
    if (c.error.empty()) {
      EXPECT_EQ(outcome.result["success"], true) << outcome.result.dump();
      // Only growth is checked, since an accepted command may log more than one row.
      EXPECT_GT(count("sync_logs"), logged);
    } else {
      EXPECT_EQ(outcome.result["errorMessage"], c.error);
      // A refused command must leave the whole log as it was, audit entries included.
      EXPECT_EQ(count("sync_logs"), logged);
    }
  }

  // Both values come from the first case. The later attempt to deliver the order through its send
  // strategy changed neither of them.
  EXPECT_EQ(text("SELECT status || ' ' || depends_on_product_id FROM comandas WHERE id = 'k-open'"), "bloqueado p2");
  EXPECT_NE(text("SELECT priority FROM comandas WHERE id = 'k-open'"), "9");
  EXPECT_EQ(notesOf("k-open"), "doble");
  EXPECT_EQ(notesOf("k-done"), "sin azúcar");
  // The refused case asked for pendiente, so an unchanged status shows that a cancelled order was
  // not reopened.
  EXPECT_EQ(text("SELECT status FROM comandas WHERE id = 'k-off'"), "cancelado");
  EXPECT_EQ(text("SELECT avatar_path FROM users WHERE id = 'u-caja'"), "u-caja.png");
  EXPECT_EQ(text("SELECT avatar_path FROM users WHERE id = 'u-mozo'"), "");
}

}  // namespace
}  // namespace tarvex
