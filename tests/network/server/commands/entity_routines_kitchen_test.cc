// SPDX-License-Identifier: MIT
// The custom actions of "preSale" and "comanda", with the release of the
// kitchen orders that wait for a product.
#include <gtest/gtest.h>

#include <string>

#include "network/server/point_of_sale_fixture.h"

namespace tarvex {
namespace {

// Drives the custom actions of kitchen orders and pre-sales through the fixture's custom() and
// failure(), then reads the rows back with SQL. order() creates an order under pre-sale "ps1" and
// turn "t1", setStatus() moves it on and status() reads where it stands. The release tests need
// the waiting order to exist before the order it waits for is finished, since finishing or
// cancelling that one is what triggers the release.
class KitchenActionsTest : public testing::PointOfSaleTest {
 protected:
  // Returns the id from the action's result. The dependency key is added only when one is given,
  // so a plain order is sent without it, not with null.
  std::string order(const std::string& id, const std::string& product, const std::string& status,
                    std::optional<std::string> dependsOn = std::nullopt) {
    Json data{{"id", id},
              {"items", Json::array({Json{{"productId", product}, {"quantity", 1}}})},
              {"areaId", "cocina"},
              {"preSaleId", "ps1"},
              {"workingTurnId", "t1"},
              {"status", status}};
    if (dependsOn) data["dependsOnProductId"] = *dependsOn;
    return *custom("comanda", "createComanda", data).first.resultEntityId;
  }
  std::string status(const std::string& id) { return text("SELECT status FROM comandas WHERE id = '" + id + "'"); }
  // Force is always sent, but by default there is no actor, and without one it has no effect.
  void setStatus(const std::string& id, const std::string& to, bool force = false,
                 std::optional<ActorPrincipal> actor = std::nullopt) {
    custom("comanda", "updateComandaStatus", Json{{"status", to}, {"force", force}}, id, actor);
  }
};

TEST_F(KitchenActionsTest, AnOrderDoneReleasesTheOrdersWaitingForItsProduct) {
  // Two orders for p2 are open, and the coffee waits for the product p2, not for one particular
  // order.
  order("toast", "p2", "pendiente");
  order("second", "p2", "pendiente");
  order("coffee", "p1", "bloqueado", "p2");
  setStatus("toast", "enPreparacion");
  setStatus("toast", "listo");
  EXPECT_EQ(status("coffee"), "bloqueado");  // the second toast is still to be made

  // Cancelling the last open order for p2 releases the coffee just as finishing it would.
  custom("comanda", "cancelComanda", Json{{"reason", "sin pan"}}, "second");
  EXPECT_EQ(status("coffee"), "pendiente");
  EXPECT_EQ(text("SELECT cancellation_reason FROM comandas WHERE id = 'second'"), "sin pan");
}

TEST_F(KitchenActionsTest, ForceIsHonouredOnlyForAdministratorsAndManagers) {
  order("toast", "p2", "pendiente");
  order("coffee", "p1", "bloqueado", "p2");
  EXPECT_EQ(failure("comanda", "updateComandaStatus", Json{{"status", "entregado"}, {"force", true}}, "toast",
                    principal("luis", UserRole::cashier)),
            "Transición de estado no válida: pendiente → entregado");
  // A call without an actor gets the same refusal as the cashier's: force needs a known role, not
  // merely the absence of a lower one.
  EXPECT_EQ(failure("comanda", "updateComandaStatus", Json{{"status", "entregado"}, {"force", true}}, "toast"),
            "Transición de estado no válida: pendiente → entregado");
  EXPECT_EQ(status("toast"), "pendiente");

  // The manager's force allows the very jump refused twice above, from pendiente to entregado.
  setStatus("toast", "entregado", true, principal("mara", UserRole::manager));
  EXPECT_EQ(status("toast"), "entregado");
  EXPECT_EQ(status("coffee"), "pendiente");  // released all the same

  order("late", "p1", "pendiente");
  // Cancelling checks the role in the same way: a delivered order stays delivered for the cashier,
  // while the administrator's force cancels it.
  EXPECT_EQ(failure("comanda", "cancelComanda", Json{{"reason", "x"}, {"force", true}}, "toast",
                    principal("luis", UserRole::cashier)),
            "No se puede cancelar una comanda en estado entregado");
  custom("comanda", "cancelComanda", Json{{"reason", "x"}, {"force", true}}, "toast", principal("ana", UserRole::admin));
  EXPECT_EQ(status("toast"), "cancelado");
}

TEST_F(KitchenActionsTest, ReleasingAnswersTheReleasedOrders) {
  // The toast is created as listo, and that releases nothing: the two orders blocked after it stay
  // blocked until the action is called.
  order("toast", "p2", "listo");
  order("coffee", "p1", "bloqueado", "p2");
  order("tea", "p1", "bloqueado", "p2");
  // No order waits for p9, and the answer is an empty list, not an error.
  const Json none = custom("comanda", "releaseBlockedComandas",
                           Json{{"preSaleId", "ps1"}, {"dependsOnProductId", "p9"}}).first.resultData.value();
  EXPECT_EQ(none, (Json{{"released", Json::array()}}));
  const auto [result, ops] =
      custom("comanda", "releaseBlockedComandas", Json{{"preSaleId", "ps1"}, {"dependsOnProductId", "p2"}});
  EXPECT_EQ(result.resultData->at("released").size(), 2u);
  EXPECT_EQ(status("coffee"), "pendiente");
  EXPECT_EQ(status("tea"), "pendiente");
}

TEST_F(KitchenActionsTest, OrdersAndItemsAreWrittenFromStrictData) {
  Json data{{"items", Json::array({Json{{"productId", "p1"}, {"quantity", 2}, {"notes", "sin azúcar"}}})},
            {"areaId", "cocina"}, {"preSaleId", "ps1"}, {"workingTurnId", "t1"}, {"priority", 2.0}};
  // A priority of 2.0 is refused although it is a whole number; the integer 2 is accepted.
  EXPECT_NE(failure("comanda", "createComanda", data), "");
  data["priority"] = 2;
  const std::string id = *custom("comanda", "createComanda", data).first.resultEntityId;
  // A missing status becomes pendiente. Turn number 1 shows that the refused attempt used up no
  // number.
  EXPECT_EQ(text("SELECT status || ' ' || priority || ' ' || turn_number FROM comandas"), "pendiente 2 1");

  // Without "notes" the matched item keeps its own.
  custom("comanda", "upsertComandaItem", Json{{"comandaId", id}, {"productId", "p1"}, {"quantity", 3}});
  // The item is matched by its product and its quantity is replaced: 2 becomes 3, not 5.
  EXPECT_EQ(text("SELECT quantity || ' ' || notes FROM comanda_items"), "3 sin azúcar");
  // Null clears the notes, whereas leaving the key out kept them. The result names the item, not
  // its order.
  const auto [notes, ops] = custom("comanda", "updateComandaItemNotes",
                                   Json{{"comandaId", id}, {"productId", "p1"}, {"notes", nullptr}});
  EXPECT_EQ(notes.resultEntityId, text("SELECT id FROM comanda_items"));
  EXPECT_EQ(text("SELECT notes FROM comanda_items"), "");

  custom("comanda", "updateComandaPriority", Json{{"priority", 7}}, id);
  EXPECT_EQ(text("SELECT priority FROM comandas"), "7");
  // Status and dependency are written together by one action.
  custom("comanda", "updateComandaSendStrategy", Json{{"status", "bloqueado"}, {"dependsOnProductId", "p2"}}, id);
  EXPECT_EQ(text("SELECT status || ' ' || depends_on_product_id FROM comandas"), "bloqueado p2");
  // Reordering overwrites the priority of 7 set above: the only id in the list ends up at 0.
  custom("comanda", "reorderComandasInArea", Json{{"areaId", "cocina"}, {"orderedComandaIds", {id}}});
  EXPECT_EQ(text("SELECT priority FROM comandas"), "0");

  EXPECT_NE(failure("comanda", "updateComandaStatus", Json{{"status", "hecho"}}, id), "");
  EXPECT_NE(failure("comanda", "updateComandaStatus", Json{{"status", "listo"}}), "");  // no entity id
  // A well-formed id without a row has its own message, which names the id.
  EXPECT_EQ(failure("comanda", "updateComandaStatus", Json{{"status", "listo"}}, "nada"),
            "Comanda no encontrada: nada");
  EXPECT_EQ(failure("comanda", "serve", Json::object()), "Unknown comanda custom action: serve");
}

TEST_F(KitchenActionsTest, PreSalesMoveBetweenActivePaidAndCancelled) {
  // Asking again for cart c1 answers the pre-sale "ps1" and leaves a single row, so repeating the
  // call does not duplicate it.
  EXPECT_EQ(custom("preSale", "createPreSale", Json{{"cartInstanceId", "c1"}}).first.resultEntityId, "ps1");
  EXPECT_EQ(number("SELECT COUNT(*) FROM pre_sales"), 1);

  // The sale is inserted directly so that markAsPaid has an existing row to point to.
  exec("INSERT INTO sales (id, working_turn_id, payment_method, total, amount_paid, change, subtotal) "
       "VALUES ('s1', 't1', 'cash', 1, 1, 0, 1)");
  custom("preSale", "markAsPaid", Json{{"saleId", "s1"}}, "ps1");
  EXPECT_EQ(text("SELECT status || ' ' || sale_id FROM pre_sales"), "paid s1");
  // A paid pre-sale cannot go straight to cancelled; it has to be reset to active first, as the
  // steps below do.
  EXPECT_EQ(failure("preSale", "markAsCancelled", Json::object(), "ps1"),
            "No se puede cancelar una pre-venta en estado paid");
  EXPECT_EQ(failure("preSale", "markAsPaid", Json{{"saleId", "s1"}}, "nada"), "Pre-venta no encontrada: nada");
  const auto [reset, ops] = custom("preSale", "resetToActive", Json::object(), "ps1");
  EXPECT_EQ(reset.resultEntityId, "ps1");
  // The reset also drops the link to the sale; COALESCE turns the null into "-" so that it shows
  // in the text.
  EXPECT_EQ(text("SELECT status || ' ' || COALESCE(sale_id, '-') FROM pre_sales"), "active -");
  custom("preSale", "markAsCancelled", Json::object(), "ps1");
  EXPECT_EQ(text("SELECT status FROM pre_sales"), "cancelled");

  // Without a cart there is nothing to match, so a new pre-sale is made and its id taken from the
  // result. The table now has two rows, hence the WHERE.
  const std::string loose = *custom("preSale", "createPreSale", Json::object()).first.resultEntityId;
  EXPECT_EQ(text("SELECT COALESCE(cart_instance_id, '-') FROM pre_sales WHERE id = '" + loose + "'"), "-");
  EXPECT_EQ(failure("preSale", "pay", Json::object()), "Unknown preSale custom action: pay");
}

}  // namespace
}  // namespace tarvex
