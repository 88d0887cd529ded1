// SPDX-License-Identifier: MIT
// Editing and deleting a completed sale through the sales repository: the
// checks in their order with their messages, the customer kept, and the
// hand-over made once the edit has committed, never for a failed one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors/state_error.h"
#include "data/daos/returns_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/areas.h"
#include "data/tables/comandas.h"
#include "data/tables/customers.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/sales/local_sales_repository.h"
#include "repositories/sales/sales_test_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Fixture for the tests on editing and deleting a sale. A test sells something, builds a request
// that mirrors the stored sale, changes the one thing it is about and sends it through the
// repository. It then compares the database and the calls the interceptor recorded with what they
// were before.
class SaleEditingRepositoryTest : public SalesRepositoryTest {
 protected:
  // The sale's lines as they are, so that only the header changes.
  SaleEditRequest unchangedEdit(const std::string& saleId) {
    // The value() throws when the sale does not exist, so this helper works for stored sales
    // alone; the cases with the unknown sale "gone" build their request by hand.
    const Sale sale = runUntilComplete(sales->getSaleById(saleId)).value();
    // The customer is not copied into the request, so a test can tell whether the edit keeps the
    // stored one. The reason has spaces on both sides on purpose: the tests expect it back
    // trimmed.
    SaleEditRequest edit{.saleId = saleId,
                         .discountValue = sale.discountValue,
                         .amountPaid = sale.amountPaid,
                         .paymentMethod = sale.paymentMethod,
                         .evidence = sale.evidence,
                         .reason = "  cliente pagó con tarjeta "};
    // A sale without a discount has no type to convert, and the request then keeps its own
    // default.
    if (sale.discountType) edit.discountType = discountTypeFromString(*sale.discountType);
    for (const SaleItem& line : runUntilComplete(sales->getSaleItems(saleId))) {
      // The id marks the draft as an existing line. A draft without one is a line the edit adds,
      // as in the test with the cancelled kitchen order.
      edit.items.push_back({.saleItemId = line.id,
                            .productId = line.productId,
                            .quantity = line.quantity,
                            .price = line.price,
                            .discountType = discountTypeFromString(line.discountType),
                            .discountValue = line.discountValue});
    }
    return edit;
  }
};

// The cases share one database and run in the order listed, so what a case does to the data is
// still there for the cases after it. A refused edit has to leave both the snapshot and the
// interceptor's list as they were.
TEST_F(SaleEditingRepositoryTest, EachCheckRefusesInItsOrderAndLeavesTheSaleAndTheInterceptorAlone) {
  // Both sales are made up front while the turn is open, because the last case closes that turn.
  const std::string checkedOut = sellCart();
  const std::string closedTurnSale = sellWithoutPreSale();
  struct Case {
    const char* name;
    // Kept as a function and not as a finished request: it runs inside the loop, where it can
    // first change the signed-in user or the data and then read the sale.
    std::function<SaleEditRequest()> edit;
    const char* message;
  };
  const std::vector<Case> cases{
      {"a_manager_may_not_edit",
       [&] {
         // Replaces the administrator the loop has just signed in. The sale is still read after
         // this, so the reads must work for a manager, and in the next case for nobody.
         f.signIn(UserRole::manager, "mara", "Mara");
         return unchangedEdit(checkedOut);
       },
       "Solo administrador puede editar ventas"},
      {"nobody_signed_in",
       [&] {
         f.signOut();
         return unchangedEdit(checkedOut);
       },
       "Solo administrador puede editar ventas"},
      // Refused before the sale is read: the unknown sale is not reported.
      {"a_blank_reason", [] { return SaleEditRequest{.saleId = "gone", .reason = " \t "}; }, "Motivo obligatorio"},
      {"an_unknown_sale", [] { return SaleEditRequest{.saleId = "gone", .reason = "x"}; }, "Venta no encontrada"},
      {"a_line_of_a_sale_its_pre_sale_paid",
       [&] {
         SaleEditRequest edit = unchangedEdit(checkedOut);
         edit.items[0].quantity += 1;
         return edit;
       },
       "No se puede cambiar las líneas de una venta con comanda/pre-venta ejecutada"},
      {"a_removed_line_of_a_sale_its_pre_sale_paid",
       [&] {
         SaleEditRequest edit = unchangedEdit(checkedOut);
         // A removal is stated twice, by the id in removedItemIds and by the missing draft. The id
         // has to be taken before pop_back, since afterwards back() is another line or none.
         edit.removedItemIds.push_back(*edit.items.back().saleItemId);
         edit.items.pop_back();
         return edit;
       },
       "No se puede cambiar las líneas de una venta con comanda/pre-venta ejecutada"},
      {"a_sale_of_a_closed_turn",
       [&] {
         // This case must stay last: the turn remains closed, and both sales were made before it.
         // The lines are sent unchanged, so the refusal comes from the turn and not from the check
         // on locked lines.
         runUntilComplete(f.db().workingTurnsDao().closeWorkingTurn(turnId, DateTime::now(), "admin", std::nullopt, 0));
         return unchangedEdit(closedTurnSale);
       },
       "No se puede editar una venta de un turno cerrado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signs the administrator in again on each pass, undoing the manager or the sign-out of an
    // earlier case, so that later cases get past the role check.
    f.signIn(UserRole::admin);
    const SaleEditRequest edit = c.edit();
    // Taken after the request is built, because building it may write: the closing of the turn
    // belongs to the state before the edit. The interceptor is cleared here for the same reason.
    const std::string before = snapshot();
    f.interceptor->clear();
    EXPECT_EQ(failureOf([&] { runUntilComplete(sales->editSale(edit)); }), c.message);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f.interceptor->calls.empty());
  }
}

TEST_F(SaleEditingRepositoryTest, ChangingOnlyThePaymentMethodOfACheckedOutSaleKeepsItsCustomerAndHandsTheEditOver) {
  runUntilComplete(f.db().customers().insert(CustomersCompanion::insert("Eva", {.id = std::string("eva")})));
  Checkout checkout = cartCheckout();
  // unchangedEdit does not carry the customer, so "eva" can be found afterwards only if the edit
  // takes it from the stored sale.
  checkout.sale.customerId = "eva";
  const std::string saleId = runUntilComplete(sales->checkout(checkout)).saleId;
  // Drops what the checkout handed over, so that index 0 below is the first call of the edit.
  f.interceptor->clear();

  SaleEditRequest edit = unchangedEdit(saleId);
  edit.paymentMethod = "card";
  runUntilComplete(sales->editSale(edit));

  const Sale after = runUntilComplete(sales->getSaleById(saleId)).value();
  EXPECT_EQ(after.paymentMethod, "card");
  EXPECT_EQ(after.customerId, "eva");
  // Recomputed from the lines and the stored tax: 18 less 10 %, plus 16 %.
  EXPECT_DOUBLE_EQ(after.subtotal, 18.0);
  // 18.00 less 1.80 is 16.20, and 16.20 times 1.16 is 18.792, which is stored with two decimals as
  // 18.79.
  EXPECT_DOUBLE_EQ(after.total, 18.79);
  // The sale and its two lines, each with the reason; no line removed, no stock moved.
  ASSERT_EQ(f.interceptor->methods(), (std::vector<std::string>{"update sale", "update saleItem", "update saleItem"}));
  // A reference into the recorded calls. It stays valid because nothing is handed over between
  // here and the end of the test.
  const Json& args = f.interceptor->calls[0].args;
  EXPECT_EQ(args["reason"], "cliente pagó con tarjeta");
  EXPECT_EQ(f.interceptor->calls[2].args["reason"], "cliente pagó con tarjeta");
  EXPECT_EQ(args["row"]["paymentMethod"], "card");
  EXPECT_EQ(args["audit"]["oldValues"]["paymentMethod"], "cash");
  EXPECT_EQ(args["audit"]["newValues"]["paymentMethod"], "card");
  EXPECT_EQ(args["audit"]["newValues"]["customerId"], "eva");
  // The audit lists the lines as name, quantity and line total: two at 6.00 make 12.00 and three
  // at 2.00 make 6.00, together the subtotal of 18.00.
  EXPECT_EQ(args["audit"]["oldValues"]["lineas"], "Latte ×2 12.00; Galleta ×3 6.00");
}

TEST_F(SaleEditingRepositoryTest, ASaleWhoseOnlyKitchenOrderIsCancelledMayChangeItsLines) {
  const std::string saleId = sellWithoutPreSale();
  runUntilComplete(f.db().areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
  // The order names the sale, so it would count against changing the lines; its cancelled status
  // is what keeps them open. The area is inserted first because the order refers to it.
  runUntilComplete(f.db().comandas().insert(
      ComandasCompanion::insert("kitchen", preSaleId, turnId, ComandaStatus::cancelado, {.saleId = saleId})));
  SaleEditRequest edit = unchangedEdit(saleId);
  edit.items[0].quantity = 3;  // one more cookie
  // No saleItemId, so the edit stores this as a new line and takes its unit from the stock like a
  // sale would.
  edit.items.push_back({.saleItemId = std::nullopt, .productId = "latte", .quantity = 1, .price = 6.0,
                        .discountType = std::nullopt, .discountValue = 0.0});
  runUntilComplete(sales->editSale(edit));

  // The edit costs one unit of each product: cookies go from 5 to 4 for the raised quantity,
  // lattes from 3 to 2 for the added line.
  EXPECT_EQ(stockOf("products", "cookie"), 4.0);
  EXPECT_EQ(stockOf("products", "latte"), 2.0);
  ASSERT_FALSE(f.interceptor->calls.empty());
  EXPECT_EQ(f.interceptor->calls[0].method, "update sale");
  EXPECT_EQ(f.interceptor->calls[0].args["audit"]["newValues"]["lineas"], "Galleta ×3 6.00; Latte ×1 6.00");
  // One unit more of each leaves the stock on every terminal.
  std::vector<Json> productDeltas;
  // The sale and its lines are in the same list, so the stock changes are picked out by method.
  // They carry the difference and not the new stock: -1 for the cookie whose stock is now 4. The
  // comparison below also fixes their order.
  for (const auto& call : f.interceptor->calls) {
    if (call.method == "update product") productDeltas.push_back(call.args["row"]);
  }
  EXPECT_EQ(productDeltas, (std::vector<Json>{{{"id", "cookie"}, {"stockDelta", -1.0}},
                                              {{"id", "latte"}, {"stockDelta", -1.0}}}));

  // A kitchen order that still stands fixes them.
  runUntilComplete(f.db().customStatement("UPDATE comandas SET status = 'entregado'"));
  // Built anew, because the stored sale now has the latte as a line with its own id. Sending the
  // old request again would ask for a second latte line.
  edit = unchangedEdit(saleId);
  // Going from 3 to 1 would give stock back, yet it is refused as well: the lock is on any change
  // of the lines and not just on additions.
  edit.items[0].quantity = 1;
  EXPECT_EQ(failureOf([&] { runUntilComplete(sales->editSale(edit)); }),
            "No se puede cambiar las líneas de una venta con comanda/pre-venta ejecutada");
}

TEST_F(SaleEditingRepositoryTest, AnEditTheDatabaseRefusesHandsNothingOver) {
  const std::string saleId = sellWithoutPreSale();
  SaleEditRequest edit = unchangedEdit(saleId);
  // The request passes the repository's own checks and fails while it is being written, on the
  // stock. The snapshot comparison below therefore shows that nothing half-written remains.
  edit.items[0].quantity = 50;  // more cookies than the shelf has
  const std::string before = snapshot();
  EXPECT_THAT(failureOf([&] { runUntilComplete(sales->editSale(edit)); }), ::testing::HasSubstr("No hay más stock disponible de cookie"));
  EXPECT_EQ(snapshot(), before);
  // The list was not cleared in this test, so this also relies on sellWithoutPreSale handing
  // nothing to the interceptor.
  EXPECT_TRUE(f.interceptor->calls.empty());
}

TEST_F(SaleEditingRepositoryTest, AFailedHandOverTakesTheEditBack) {
  const std::string saleId = sellCart();
  const std::optional<std::string> evidenceBefore = runUntilComplete(sales->getSaleById(saleId))->evidence;
  f.interceptor->clear();
  // Set after the sale is made and right before the edit, so that the edit's hand-over is the one
  // that fails. unchangedEdit only reads and does not use it up.
  f.interceptor->failNext = true;
  SaleEditRequest edit = unchangedEdit(saleId);
  edit.evidence = "ticket 12";
  EXPECT_THROW(runUntilComplete(sales->editSale(edit)), std::exception);
  EXPECT_EQ(runUntilComplete(sales->getSaleById(saleId))->evidence, evidenceBefore);
  // The failing call is recorded too, which shows that the exception came from the hand-over and
  // not from an earlier check.
  EXPECT_EQ(f.interceptor->methods().front(), "update sale");
}

// An interceptor that reads the sale back when the edit's changes reach it,
// through the session of the edit's own transaction: it finds the edit written.
class ReadingBackInterceptor final : public SyncInterceptor {
 public:
  ReadingBackInterceptor(AppDatabase&) : SyncInterceptor(nullptr) {}
  // Stays empty when no change of a sale arrives, so the comparison with "card" fails in that case
  // too.
  std::string seenPaymentMethod;

 protected:
  // The read must go through the session passed in, as that is the one that sees the rows the edit
  // has written in its transaction.
  void recordInside(DatabaseSession& session, const StoredChanges& changes) override {
    for (const StoredChange& change : changes) {
      // The changes of an edit include the sale's lines, whose ids are not sale ids; looking one
      // up as a sale would find nothing to dereference.
      if (change.entityType != "sale") continue;
      seenPaymentMethod = SalesDao::getSaleByIdOn(session, change.entityId)->paymentMethod;
    }
  }
};

TEST_F(SaleEditingRepositoryTest, TheHandOverSeesTheEditItHandsOver) {
  const std::string saleId = sellCart();
  auto interceptor = std::make_shared<ReadingBackInterceptor>(f.db());
  // The pointer shares ownership of the whole database while pointing at the DAO inside it: the
  // repository keeps the database alive and never deletes the DAO on its own. The user comes from
  // the lambda, so f.signIn has no effect on this repository.
  LocalSalesRepository repository(std::shared_ptr<SalesDao>(f.database, &f.db().salesDao()), interceptor,
                                  [] { return UserViewModel{.id = "admin", .name = "Admin", .role = UserRole::admin}; });
  SaleEditRequest edit = unchangedEdit(saleId);
  edit.paymentMethod = "card";
  runUntilComplete(repository.editSale(edit));
  EXPECT_EQ(interceptor->seenPaymentMethod, "card");
}

// On a server the edit's change-log rows are written by the real interceptor
// once the edit has committed: a refused edit leaves none behind.
TEST_F(SaleEditingRepositoryTest, OnAServerTheEditIsLoggedOnlyOnceItHasCommitted) {
  // Sold through the fixture's own repository and its recording interceptor, so this sale adds no
  // row to sync_logs and the log starts empty.
  const std::string saleId = sellWithoutPreSale();
  f.container->read(syncModeProvider.notifier())->setServerMode();
  auto interceptor = std::make_shared<SyncWriteInterceptor>(*f.container);
  LocalSalesRepository repository(std::shared_ptr<SalesDao>(f.database, &f.db().salesDao()), interceptor,
                                  [] { return UserViewModel{.id = "admin", .name = "Admin", .role = UserRole::admin}; });
  // Reads the log as "operation entity" strings in the order of their ids, which is the order in
  // which they were written.
  const auto logged = [&] {
    std::vector<std::string> kinds;
    for (const auto& row : runUntilComplete(
             f.db().customSelect("SELECT op_type || ' ' || entity_type FROM sync_logs ORDER BY id"))) {
      kinds.push_back(std::get<std::string>(row.at(0)));
    }
    return kinds;
  };

  SaleEditRequest refused = unchangedEdit(saleId);
  refused.items[0].quantity = 50;  // more cookies than the shelf has
  EXPECT_THAT(failureOf([&] { runUntilComplete(repository.editSale(refused)); }),
              ::testing::HasSubstr("No hay más stock disponible de cookie"));
  EXPECT_TRUE(logged().empty());

  SaleEditRequest edit = unchangedEdit(saleId);
  edit.paymentMethod = "card";
  runUntilComplete(repository.editSale(edit));
  const std::vector<std::string> kinds = logged();
  // The audit entry, the sale and at least one line must be there before they are read by index.
  // Further rows are allowed and not checked.
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds[0], "create auditLog");
  EXPECT_EQ(kinds[1], "update sale");
  EXPECT_EQ(kinds[2], "update saleItem");
  const auto payload = runUntilComplete(
      f.db().customSelect("SELECT payload FROM sync_logs WHERE entity_type = 'sale' ORDER BY id DESC LIMIT 1"));
  // The logged payload is the sale's row itself, so the payment method is at the top level and not
  // under "row" as in the recorded calls above.
  EXPECT_EQ(Json::parse(std::get<std::string>(payload.front().at(0)))["paymentMethod"], "card");
}

TEST_F(SaleEditingRepositoryTest, OnlyAnAdministratorDeletesASaleAndTheDeleteIsHandedOverAfterIt) {
  const std::string saleId = sellCart();
  f.interceptor->clear();
  f.signIn(UserRole::manager, "mara", "Mara");
  const std::string before = snapshot();
  EXPECT_EQ(failureOf([&] { runUntilComplete(sales->deleteById(saleId)); }),
            "Solo administrador puede modificar registros protegidos");
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(f.interceptor->calls.empty());

  f.signIn(UserRole::admin);
  const CommandResult result = runUntilComplete(sales->deleteById(saleId));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.commandId, "");
  EXPECT_EQ(runUntilComplete(sales->getSaleById(saleId)), std::nullopt);
  EXPECT_EQ(stockOf("products", "latte"), 5.0);
  // The stock given back is not handed over as product updates of its own: the deletion is the
  // single call.
  ASSERT_EQ(f.interceptor->methods(), (std::vector<std::string>{"delete sale"}));
  EXPECT_EQ(f.interceptor->calls[0].args["id"], saleId);
}

TEST_F(SaleEditingRepositoryTest, ASaleWithAReturnIsNotDeletedAndNothingIsHandedOver) {
  const std::string saleId = sellWithoutPreSale();
  const std::string lineId = runUntilComplete(sales->getSaleItems(saleId)).at(0).id;
  // One returned unit of one line is enough to block the deletion of the whole sale.
  runUntilComplete(f.db().returnsDao().createReturn(saleId, {{.saleItemId = lineId, .quantity = 1}},
                                                    ReturnReason::damaged, std::nullopt, "admin"));
  const std::string before = snapshot();
  EXPECT_EQ(failureOf([&] { runUntilComplete(sales->deleteById(saleId)); }),
            "No se puede eliminar una venta con devoluciones asociadas");
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(f.interceptor->calls.empty());
}

}  // namespace
}  // namespace tarvex::testing

namespace tarvex::testing {
namespace {

// What the edit dialog sends for a checkout sale: its lines as they are, a
// fixed discount and another payment method; the turn's total follows.
TEST_F(SaleEditingRepositoryTest, ACheckoutSaleKeepsItsLinesAndTakesANewDiscountAndPayment) {
  const std::string saleId = sellCart();
  EXPECT_TRUE(runUntilComplete(sales->saleLinesLocked(saleId))) << "a pre-sale paid it";
  // This second sale is made before the turn's total is read below, so its amount is in both
  // readings and cancels out.
  EXPECT_FALSE(runUntilComplete(sales->saleLinesLocked(sellWithoutPreSale())));
  const auto turnSales = [&] {
    return std::get<double>(
        runUntilComplete(f.db().customSelect("SELECT accumulated_sales FROM working_turns WHERE id = ?", {turnId}))
            .at(0)
            .at(0));
  };
  const double turnBefore = turnSales();
  const double totalBefore = runUntilComplete(sales->getSaleById(saleId))->total;
  f.interceptor->clear();

  SaleEditRequest edit = unchangedEdit(saleId);
  edit.discountType = DiscountType::fixed;
  edit.discountValue = 2.0;
  edit.paymentMethod = "card";
  edit.amountPaid = 50.0;
  runUntilComplete(sales->editSale(edit));

  const Sale after = runUntilComplete(sales->getSaleById(saleId)).value();
  EXPECT_EQ(after.paymentMethod, "card");
  EXPECT_EQ(after.discountType, "fixed");
  EXPECT_LT(after.total, totalBefore);
  // The change is worked out from the new total and the 50.0 now paid, not kept from the checkout.
  EXPECT_DOUBLE_EQ(after.change, saleEditChange(50.0, after.total));
  // The turn moves by the difference between the two totals; adding the new total as a whole would
  // count the sale twice. A tolerance is used because both sides are differences of floating-point
  // sums.
  EXPECT_NEAR(turnSales() - turnBefore, after.total - totalBefore, 1e-9) << "the turn's total follows the sale";
  ASSERT_EQ(f.interceptor->methods().front(), "update sale");
  EXPECT_EQ(f.interceptor->calls[0].args["reason"], "cliente pagó con tarjeta");
}

// Through this device's real interceptor: the edit of a checkout sale leaves
// exactly one audit entry in the database file, the sale's, with the reason
// as the administrator gave it (trimmed) and what changed.
TEST_F(SaleEditingRepositoryTest, AnAdministratorsEditOfACheckoutSaleLeavesOneAuditEntryWithTheReason) {
  const std::string saleId = sellCart();
  auto interceptor = std::make_shared<SyncWriteInterceptor>(*f.container);
  LocalSalesRepository repository(std::shared_ptr<SalesDao>(f.database, &f.db().salesDao()), interceptor,
                                  [] { return UserViewModel{.id = "admin", .name = "Admin", .role = UserRole::admin}; });
  const auto entries = [&] {
    return runUntilComplete(f.db().customSelect(
        "SELECT action || ' ' || entity_type || ' ' || entity_id, reason, details FROM audit_logs"));
  };
  // The checkout went through the recording interceptor and left no audit entry, so the single
  // entry counted later must come from the edit.
  ASSERT_TRUE(entries().empty());

  SaleEditRequest edit = unchangedEdit(saleId);
  edit.discountType = DiscountType::fixed;
  edit.discountValue = 2.0;
  edit.paymentMethod = "card";
  runUntilComplete(repository.editSale(edit));

  const auto written = entries();
  // The lines of the sale are handed over with the edit as well, but they get no audit entries of
  // their own.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(std::get<std::string>(written[0].at(0)), "update sale " + saleId);
  EXPECT_EQ(std::get<std::string>(written[0].at(1)), "cliente pagó con tarjeta");
  // The details open with the reason on a line of its own, followed by what changed.
  const std::string details = std::get<std::string>(written[0].at(2));
  EXPECT_THAT(details, ::testing::StartsWith("Motivo: cliente pagó con tarjeta\n"));
  EXPECT_THAT(details, ::testing::HasSubstr("card"));
}

}  // namespace
}  // namespace tarvex::testing
