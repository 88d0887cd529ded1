// SPDX-License-Identifier: MIT
#include "repositories/sales/cart_sale_job.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/cart_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/working_turns_dao.h"
#include "data/enums/enum_support.h"
#include "data/sqlite/transaction.h"
#include "data/tables/areas.h"

namespace tarvex {
namespace {

// Carries out the sale of a paid cart in the caller's database session, refusing a missing or
// inactive pre-sale before the first write. sellCartOn settles the turn, checks the pre-sale,
// stores the checkout, clears the cart's customer and then passes the kitchen lines one by one to
// sendKitchenLineOn, which notes what became of each in its outcome. The closing reads come last
// so that they show the rows as those writes left them.
bool cartSaleOrderUnstarted(ComandaStatus status) {
  return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado;
}

// The line's order made now, or its unstarted orders sent now, as the cart
// does for a line sent at once. Nothing of the line stays when it fails.
void sendKitchenLineOn(DatabaseSession& session, const std::string& preSaleId, const std::string& turnId,
                       CartSaleKitchenOutcome& outcome) {
  const CartSaleKitchenLine& line = outcome.line;
  // With a single line of the product the last argument is true, so an order not tied to a cart
  // line can count as this line's; with two lines it is false, since such an order could belong to
  // either.
  std::vector<Comanda> orders = ComandasDao::getComandasByPreSaleAndCartItemOn(
      session, preSaleId, line.cartItemId, line.productId, line.linesOfProduct < 2);
  // A line whose orders were all cancelled is left with none here and gets a new order below.
  std::erase_if(orders, [](const Comanda& order) { return order.status == ComandaStatus::cancelado; });
  if (!orders.empty()) {
    outcome.fate = KitchenLineFate::sent;
    for (const Comanda& order : orders) {
      if (!cartSaleOrderUnstarted(order.status)) continue;
      // Already pending and waiting on no other product: nothing to change. The fate stays "sent"
      // even when this leaves sentOrderIds empty.
      if (order.status == ComandaStatus::pendiente && !order.dependsOnProductId) continue;
      ComandasDao::updateComandaSendStrategyOn(session, order.id, ComandaStatus::pendiente, std::nullopt);
      outcome.sentOrderIds.push_back(order.id);
    }
    return;
  }
  if (line.areaId.empty() || !rowByIdOn<Area>(session, areasTableInfo(), line.areaId)) {
    outcome.fate = KitchenLineFate::areaGone;
    return;
  }
  const std::vector<ComandaItemInput> items{ComandaItemInput{
      .cartItemId = line.cartItemId, .notes = line.notes, .productId = line.productId, .quantity = line.quantity}};
  const std::string id =
      ComandasDao::createComandaOn(session, line.areaId, items, preSaleId, ComandaStatus::pendiente, turnId);
  outcome.fate = KitchenLineFate::created;
  outcome.order = ComandasDao::getComandaByIdOn(session, id);
  outcome.orderItems = ComandasDao::getComandaItemsOn(session, id);
}

}  // namespace

const TableSet& cartSaleWrites() {
  static const TableSet writes{"sales",    "sale_items", "pre_sales",     "working_turns",
                               "cart_items", "cart_instances", "comandas", "comanda_items"};
  return writes;
}

CartSaleResult sellCartOn(DatabaseSession& session, CartSale sale) {
  CartSaleResult result;
  Checkout& checkout = sale.checkout;
  if (checkout.sale.workingTurnId.empty()) {
    const std::optional<WorkingTurn> open = WorkingTurnsDao::getOpenWorkingTurnOn(session);
    if (!open) return result;
    checkout.sale.workingTurnId = open->id;
  }
  result.workingTurnId = checkout.sale.workingTurnId;
  // Both ids are copied now because the checkout is moved into checkoutOn, and they are still
  // needed after it.
  const std::string soldPreSaleId = checkout.preSaleId;
  const std::string cartId = checkout.cartInstanceId;

  // Before the stock check, as the cart has always refused them.
  const std::optional<PreSale> preSale = PreSalesDao::selectPreSaleOn(session, soldPreSaleId);
  if (!preSale) throw Refusal(RefusalKind::preSaleNotFound, {soldPreSaleId});
  if (preSale->status != PreSaleStatus::active) {
    throw Refusal(RefusalKind::preSaleNotPayable, {std::string(enumName(preSale->status))});
  }

  result.checkout = SalesDao::checkoutOn(session, std::move(checkout));
  CartDao::updateCartInstanceCustomerOn(session, cartId, std::nullopt, std::nullopt);

  for (CartSaleKitchenLine& line : sale.kitchenLines) {
    CartSaleKitchenOutcome& outcome = result.kitchen.emplace_back(CartSaleKitchenOutcome{.line = std::move(line)});
    // A failed order undoes only its own rows; the stored sale and the other lines stand.
    sqlite::Savepoint sending(session.connection(), "kitchen_line");
    try {
      sendKitchenLineOn(session, soldPreSaleId, result.workingTurnId, outcome);
      sending.release();
    } catch (const std::exception& error) {
      sending.rollback();
      // Rebuilt from the line alone, so that no order or id noted before the failure is reported
      // for rows just rolled back.
      outcome = CartSaleKitchenOutcome{.line = std::move(outcome.line), .fate = KitchenLineFate::failed,
                                       .error = error.what()};
    }
  }

  result.turn = rowByIdOn<WorkingTurn>(session, workingTurnsTableInfo(), result.workingTurnId);
  result.soldPreSale = PreSalesDao::selectPreSaleOn(session, soldPreSaleId);
  result.nextPreSale = PreSalesDao::selectPreSaleOn(session, result.checkout.preSaleId);
  return result;
}

}  // namespace tarvex
