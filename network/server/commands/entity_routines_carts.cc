// SPDX-License-Identifier: MIT
// The plain writes of open carts, their lines and pre-sales. A cart line holds
// its units reserved from stock while it exists: every write of a line moves
// the stock it gains or loses (recipe ingredients included), and every way a
// line leaves (quantity 0, its own delete, its cart's delete) gives its units
// back. A line of fewer than 0 units is refused: it would give back units it
// never held. Paying a pre-sale clears the cart without giving anything back:
// the sale took those units.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/errors/state_error.h"
#include "core/utils/uuid.h"
#include "data/daos/cart_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/whole_table_reads.h"
#include "data/session/database_session.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/table_writes.h"
#include "data/validation/number_rules.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/commands/stock_refusals.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;
using namespace entity_data;

const TableSet kLinesAndStock{"cart_items", "products", "ingredients"};

bool cartExists(DatabaseSession& session, const std::string& id) {
  return rowExistsOn(session, cartInstancesTableInfo(), id);
}

// The stored line a write is for: the one with its id when one is given,
// else the cart's line of the product.
std::optional<CartItem> storedLine(DatabaseSession& session, const std::optional<std::string>& cartItemId,
                                   const std::string& cartInstanceId, const std::string& productId) {
  if (cartItemId) return rowByIdOn<CartItem>(session, cartItemsTableInfo(), *cartItemId);
  return rowWhereOn<CartItem>(session, cartItemsTableInfo(),
                              {.where = {{"cart_instance_id", cartInstanceId}, {"product_id", productId}}, .limit = 1});
}

void reserveOrFail(DatabaseSession& session, const std::string& productId, std::int64_t quantity) {
  if (!reserveProductStock(session, productId, quantity)) throw refusedReservation(productId, quantity);
}

// Moves stock from what the stored line holds to what the written line will
// hold. A line rewritten to another product gives all of the old product back
// and reserves all of the new one.
void moveLineStock(DatabaseSession& session, const std::optional<CartItem>& stored, const std::string& productId,
                   std::int64_t quantity) {
  const std::int64_t kept = std::max<std::int64_t>(quantity, 0);
  if (stored && stored->productId != productId) {
    // The reservation first: refused, it leaves everything as it was.
    if (kept > 0) reserveOrFail(session, productId, kept);
    if (stored->quantity > 0) restoreProductStock(session, stored->productId, stored->quantity);
    return;
  }
  const std::int64_t difference = quantity - (stored ? stored->quantity : 0);
  if (difference > 0) reserveOrFail(session, productId, difference);
  if (difference < 0) restoreProductStock(session, productId, -difference);
}

void deleteCartInstance(DatabaseSession& session, const std::string& id) {
  CartDao::clearCartRestoringStockOn(session, id);
  const sqlite::SqlValue key[] = {id};
  deleteRows(session, preSalesTableInfo(), "cart_instance_id = ?", key);
  deleteRows(session, cartInstancesTableInfo(), "id = ?", key);
  session.noteWrites({"cart_instances", "cart_items", "pre_sales", "comandas", "comanda_items", "products",
                      "ingredients"});
}

}  // namespace

void cartInstance(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { deleteCartInstance(session, entityId); },
      [&](const Json& data, const std::string& id) {
        CartInstancesCompanion values{.id = id};
        if (hasKey(data, "userId")) values.userId = requiredText(data, "userId");
        if (hasKey(data, "name")) values.name = requiredText(data, "name");
        if (hasKey(data, "isActive")) values.isActive = flagOr(data, "isActive", false);
        if (hasKey(data, "discountType")) values.discountType = optionalText(data, "discountType");
        if (hasKey(data, "discountValue")) values.discountValue = numberOr(data, "discountValue", 0);
        if (hasKey(data, "selectedCustomerId")) values.selectedCustomerId = optionalText(data, "selectedCustomerId");
        if (hasKey(data, "selectedCustomerName")) {
          values.selectedCustomerName = optionalText(data, "selectedCustomerName");
        }

        if (!cartExists(session, id) && (!hasKey(data, "userId") || !hasKey(data, "name"))) return;
        upsertGivenColumnsByIdOn(session, cartInstancesTableInfo(), values, "cartInstance");

        const auto createPreSale = data.find("createPreSale");
        if (createPreSale != data.end() && *createPreSale == Json(true)) {
          PreSalesDao::createPreSaleOn(session, id);
          session.noteWrites({"pre_sales"});
        }
      });
}

void cartItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  if (op.type == OperationType::delete_) {
    CartDao::deleteItemRestoringStockOn(session, op.entityId);
    session.noteWrites(kLinesAndStock);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<CartLineChange> line = cartLineChangeOf(data);
  if (!line) return;
  const auto& [cartInstanceId, productId, quantity] = *line;
  requireLineQuantity(quantity);
  if (!cartExists(session, cartInstanceId)) {
    throw StateError("Cart instance " + cartInstanceId + " does not exist on server");
  }
  const std::optional<std::string> cartItemId = optionalText(data, "cartItemId");
  const std::optional<CartItem> stored = storedLine(session, cartItemId, cartInstanceId, productId);

  CartItemsCompanion values{.discountType = optionalText(data, "discountType"),
                            .discountValue = numberOr(data, "discountValue", 0),
                            .sendStrategy = optionalMember<SendStrategy>(data, "sendStrategy"),
                            .dependsOnProductId = optionalText(data, "dependsOnProductId")};
  if (hasKey(data, "notes")) values.notes = optionalText(data, "notes");

  moveLineStock(session, stored, productId, quantity);
  session.noteWrites(kLinesAndStock);
  if (quantity <= 0) {
    if (stored) {
      const sqlite::SqlValue key[] = {stored->id};
      deleteRows(session, cartItemsTableInfo(), "id = ?", key);
    }
    return;
  }
  values.id = cartItemId ? *cartItemId : stored ? stored->id : session.stamps().newId();
  values.cartInstanceId = cartInstanceId;
  values.productId = productId;
  values.quantity = quantity;
  upsertGivenColumnsByIdOn(session, cartItemsTableInfo(), values, "cartItem");
}

void preSale(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        const sqlite::SqlValue key[] = {entityId};
        deleteRows(session, preSalesTableInfo(), "id = ?", key);
        session.noteWrites({"pre_sales", "comandas", "comanda_items"});
      },
      [&](const Json& data, const std::string& id) {
        const PreSaleStatus status = memberOr(data, "status", PreSaleStatus::active);
        const std::optional<std::string> cartInstanceId = optionalText(data, "cartInstanceId");
        const std::optional<std::string> saleId = optionalText(data, "saleId");
        session.noteWrites({"pre_sales"});

        if (!PreSalesDao::selectPreSaleOn(session, id)) {
          PreSalesDao::createPreSaleOn(session, cartInstanceId, {.id = id, .saleId = saleId, .status = status});
          return;
        }
        if (saleId) {
          PreSalesDao::markAsPaidOn(session, id, *saleId, /*force=*/true);
          if (cartInstanceId) {
            CartDao::clearCartOn(session, *cartInstanceId);
            session.noteWrites({"cart_items"});
          }
          return;
        }
        if (status == PreSaleStatus::cancelled) PreSalesDao::markAsCancelledOn(session, id, /*force=*/true);
      });
}

}  // namespace tarvex::entity_routines
