// SPDX-License-Identifier: MIT
// The replica rules of open carts and their lines, pre-sales, kitchen orders
// and their items. Carts and lines are partial upserts: a stored row takes
// exactly the columns whose keys came, and a row that is not stored is
// inserted only when the keys a new row needs are there. A cart line's id
// follows the server's.
#include <optional>
#include <string>

#include "data/daos/cart_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/enums/comanda_status.h"
#include "data/enums/pre_sale_status.h"
#include "data/enums/send_strategy.h"
#include "data/session/database_session.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/pre_sales.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"
#include "network/sync/wire_reading.h"

namespace tarvex {
namespace {

using namespace replica_reading;

bool isStored(DatabaseSession& session, const TableInfo& table, const std::string& id) {
  return rowExistsOn(session, table, id);
}

// The given columns of a stored row, written by its id; nothing when none is given.
template <class Companion>
void updateStoredOn(DatabaseSession& session, const TableInfo& table, const Companion& values) {
  // The id is taken out of the written columns because it serves only as the key below. A change
  // that carries nothing but its id leaves no columns, and the early return then skips the update.
  const Companion rest = withoutId(values);
  if (rest.toColumns().empty()) return;
  // Callers must have set the id, since it is read here without a check.
  const sqlite::SqlValue key[] = {values.id.value()};
  updateCheckedOn(session, table, rest, "id = ?", key);
}

// Upsert by key: one insert; a stored row with the key takes the given columns.
template <class Companion>
void upsertByKeyOn(DatabaseSession& session, const TableInfo& table, const Companion& values) {
  insertCheckedOn(session, table, values, InsertMode::updateOnConflict);
}

// ---- Cart instances ---------------------------------------------------------

void upsertCartInstanceRow(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  // Only the id is set at first. A column joins the write when its key came, so a missing key
  // leaves the stored value alone, while a key that came without a usable value still writes the
  // fallback.
  CartInstancesCompanion values{.id = *id};
  if (hasKey(row, "isActive")) values.isActive = flagOr(row, "isActive", false);
  if (hasKey(row, "discountType")) values.discountType = optionalText(row, "discountType");
  if (hasKey(row, "discountValue")) values.discountValue = numberOr(row, "discountValue", 0);
  if (hasKey(row, "selectedCustomerId")) values.selectedCustomerId = optionalText(row, "selectedCustomerId");
  if (hasKey(row, "selectedCustomerName")) values.selectedCustomerName = optionalText(row, "selectedCustomerName");
  // The user id and the name are read only after this return, so a change to a stored cart leaves
  // both as they are, even when their keys came.
  if (isStored(session, cartInstancesTableInfo(), *id)) return updateStoredOn(session, cartInstancesTableInfo(), values);
  // A cart that is not stored and lacks either key is dropped silently: there is not enough to
  // build a new row.
  if (!hasKey(row, "userId") || !hasKey(row, "name")) return;
  values.userId = requiredText(row, "userId");
  values.name = requiredText(row, "name");
  upsertByKeyOn(session, cartInstancesTableInfo(), values);
}

// The lines and the pre-sales that point at the cart go first, the cart row last. The noted tables
// include the kitchen orders and their items although no statement here names them, just as the
// pre-sale delete in applyPreSale notes them.
void deleteCartInstance(DatabaseSession& session, const std::string& id) {
  CartDao::clearCartOn(session, id);
  deleteRowsWhereOn(session, preSalesTableInfo(), {{"cart_instance_id", id}});
  deleteRowsWhereOn(session, cartInstancesTableInfo(), {{"id", id}});
  session.noteWrites({"cart_items", "pre_sales", "comandas", "comanda_items", "cart_instances"});
}

// Runs the common delete or upsert first, so the cart row is handled before a pre-sale that refers
// to it is created. The pre-sale step belongs to changes only: upsertCartInstanceRow, which takes
// a bare row, does not look at createPreSale.
void applyCartInstance(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(session, op, apply, deleteCartInstance, upsertCartInstanceRow);
  if (op.type == OperationType::delete_ || !op.data) return;
  const Json& data = *op.data;
  const Json& wanted = wire::member(data, "createPreSale");
  const Json& id = wire::member(data, "id");
  // Only a JSON true counts as the wish for a pre-sale; a text "true" or a 1 does not. The cart id
  // is read from the data, not from the operation's entity id.
  if (!wanted.is_boolean() || !wanted.get<bool>() || !id.is_string()) return;
  const std::string cartInstanceId = id.get<std::string>();
  // A cart that already has a pre-sale gets no second one, so the same change can be applied
  // twice.
  if (PreSalesDao::getPreSaleByCartInstanceIdOn(session, cartInstanceId)) return;
  PreSalesDao::createPreSaleOn(session, cartInstanceId);
  session.noteWrites({"pre_sales"});
}

// ---- Cart items ------------------------------------------------------------

void upsertCartItemRow(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  CartItemsCompanion values{.id = *id};
  // As with carts, each column is given only when its key came: a change of {"id", "notes"} to a
  // stored line leaves its quantity and discount untouched.
  if (hasKey(row, "quantity")) values.quantity = wholeNumberOr(row, "quantity", 1);
  if (hasKey(row, "discountType")) values.discountType = optionalText(row, "discountType");
  if (hasKey(row, "dependsOnProductId")) values.dependsOnProductId = optionalText(row, "dependsOnProductId");
  if (hasKey(row, "notes")) values.notes = optionalText(row, "notes");
  if (hasKey(row, "discountValue")) values.discountValue = numberOr(row, "discountValue", 0);
  if (hasKey(row, "sendStrategy")) {
    // Three cases are kept apart: a missing key leaves the column out, a null stores no strategy,
    // and a name that matches no member becomes notSent.
    values.sendStrategy = row.at("sendStrategy").is_null()
                              ? std::optional<SendStrategy>()
                              : std::optional<SendStrategy>(enumByNameOr(row, "sendStrategy", SendStrategy::notSent));
  }
  // A stored line keeps its cart and product: those two keys are read only for an insert, though
  // applyCartItem always fills them in.
  if (isStored(session, cartItemsTableInfo(), *id)) return updateStoredOn(session, cartItemsTableInfo(), values);
  if (!hasKey(row, "cartInstanceId") || !hasKey(row, "productId")) return;
  values.cartInstanceId = requiredText(row, "cartInstanceId");
  values.productId = requiredText(row, "productId");
  upsertByKeyOn(session, cartItemsTableInfo(), values);
}

// An id whose first "_" stands after at least one character is the older
// form "<cart instance id>_<product id>".
void deleteCartItemRow(DatabaseSession& session, const std::string& entityId) {
  // Only the first underscore splits: "c1_p_9" means cart "c1" and product "p_9", while "_p9" has
  // its underscore at position 0 and is taken as a plain line id.
  const auto underscore = entityId.find('_');
  if (underscore != std::string::npos && underscore > 0) {
    deleteRowsWhereOn(session, cartItemsTableInfo(),
                      {{"cart_instance_id", entityId.substr(0, underscore)}, {"product_id", entityId.substr(underscore + 1)}});
  } else {
    deleteRowsWhereOn(session, cartItemsTableInfo(), {{"id", entityId}});
  }
  session.noteWrites({"cart_items"});
}

// Finds the id of the line that a change is about, or nothing when no such line is stored.
std::optional<std::string> storedLineId(DatabaseSession& session, const std::optional<std::string>& cartItemId,
                                        const std::string& cartInstanceId, const std::string& productId) {
  // A given cartItemId decides alone: when it is not stored, the search by cart and product is not
  // tried as a fallback.
  if (cartItemId) return isStored(session, cartItemsTableInfo(), *cartItemId) ? cartItemId : std::nullopt;
  // Several lines of one cart may hold the same product, so the order by insertion makes the
  // choice definite: the line inserted first.
  const std::vector<std::string> ids =
      idsWhereOn(session, cartItemsTableInfo(),
                 {.where = {{"cart_instance_id", cartInstanceId}, {"product_id", productId}},
                  .order = RowOrder::inserted,
                  .limit = 1});
  if (ids.empty()) return std::nullopt;
  return ids.front();
}

void applyCartItem(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  if (op.type == OperationType::delete_) return deleteCartItemRow(session, op.entityId);
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<CartLineChange> line = cartLineChangeOf(data);
  if (!line) return;
  const std::optional<std::string> cartItemId = optionalText(data, "cartItemId");
  // The id the line should end up with: the change's own "id" first, then its "cartItemId". The
  // search for the stored line uses only the latter.
  std::optional<std::string> lineId = optionalText(data, "id");
  if (!lineId) lineId = cartItemId;
  const std::optional<std::string> stored = storedLineId(session, cartItemId, line->cartInstanceId, line->productId);
  // A quantity of zero or less removes the line, and does nothing when none is stored. This must
  // come before the upsert, which would otherwise store that quantity.
  if (line->quantity <= 0) {
    if (stored) deleteCartItemRow(session, *stored);
    return;
  }
  // Without an id in the data the stored line keeps its own, and a new line takes the operation's
  // entity id. Example: "id" is "s7", no cartItemId came, and the cart holds the product as "l3";
  // the result is "s7".
  const std::string id = lineId ? *lineId : stored ? *stored : op.entityId;
  // In that example "l3" is deleted here and the upsert below inserts "s7", so the product does
  // not stand in the cart twice. Columns whose keys did not come are not carried over from the
  // deleted line.
  if (stored && *stored != id) {
    deleteRowsWhereOn(session, cartItemsTableInfo(), {{"id", *stored}});
    session.noteWrites({"cart_items"});
  }
  // The operation is const, so a copy is completed. With the cart and product ids filled in,
  // upsertCartItemRow has the keys it needs to insert a line that is not stored; the other keys
  // pass through unchanged.
  Json row = data;
  row["id"] = id;
  row["cartInstanceId"] = line->cartInstanceId;
  row["productId"] = line->productId;
  row["quantity"] = line->quantity;
  upsertCartItemRow(session, row, apply);
}

// ---- Pre-sales -------------------------------------------------------------

void upsertPreSaleRow(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  // Unlike carts, every column is given here, so a row without a saleId key clears the stored one,
  // and a missing status becomes active. The update time is the time of applying, not the row's.
  const PreSalesCompanion values{.id = *id,
                                 .cartInstanceId = optionalText(row, "cartInstanceId"),
                                 .saleId = optionalText(row, "saleId"),
                                 .status = enumByNameOr(row, "status", PreSaleStatus::active),
                                 .createdAt = syncDateOr(row, "createdAt", apply.now),
                                 .updatedAt = std::optional<DateTime>(apply.now)};
  upsertByKeyOn(session, preSalesTableInfo(), values);
}

// Works by steps of the pre-sale's life instead of overwriting its columns: create it when it is
// not stored, else mark it paid or cancelled.
void applyPreSale(DatabaseSession& session, const Operation& op, const ReplicaApply&) {
  if (op.type == OperationType::delete_) {
    deleteRowsWhereOn(session, preSalesTableInfo(), {{"id", op.entityId}});
    session.noteWrites({"pre_sales", "comandas", "comanda_items"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = rowId(data);
  if (!id) return;
  const PreSaleStatus status = enumByNameOr(data, "status", PreSaleStatus::active);
  // Noted before the branches so that each of them is covered, even the one that ends up changing
  // nothing.
  session.noteWrites({"pre_sales"});
  if (!PreSalesDao::selectPreSaleOn(session, *id)) {
    PreSalesDao::createPreSaleOn(
        session, optionalText(data, "cartInstanceId"),
        CreatePreSaleOptions{.id = *id, .saleId = optionalText(data, "saleId"), .status = status});
    return;
  }
  // A sale id outranks the status: a stored pre-sale whose change carries both a saleId and
  // "cancelled" is marked as paid.
  if (holdsValue(data, "saleId")) {
    PreSalesDao::markAsPaidOn(session, *id, requiredText(data, "saleId"), /*force=*/true);
    // The cart is emptied only when the change itself names it; the cart id of the stored pre-sale
    // is not looked up.
    if (const std::optional<std::string> cart = optionalText(data, "cartInstanceId")) {
      CartDao::clearCartOn(session, *cart);
      session.noteWrites({"cart_items"});
    }
    return;
  }
  // Any other status without a sale id leaves a stored pre-sale as it is.
  if (status == PreSaleStatus::cancelled) PreSalesDao::markAsCancelledOn(session, *id, /*force=*/true);
}

// ---- Kitchen orders --------------------------------------------------------

ColumnValue<std::int64_t> priorityOf(const Json& row) {
  // Absent is not the same as 0: a missing or null priority leaves the column out of the write, so
  // a stored priority survives.
  if (!holdsValue(row, "priority")) return ColumnValue<std::int64_t>::absent();
  return wholeNumberOr(row, "priority", 0);
}

// A partial row changes only the columns whose keys came; a status is taken
// only when it is exactly a member's name.
void updateComandaPartially(DatabaseSession& session, const std::string& id, const Json& row,
                            const ReplicaApply& apply) {
  ComandasCompanion values{.id = id};
  if (const Json& status = wire::member(row, "status"); status.is_string()) {
    // An unknown name leaves the stored status alone, whereas the full row in upsertComandaRow
    // falls back to pendiente.
    if (const auto member = enumByName<ComandaStatus>(status.get<std::string>())) values.status = *member;
  }
  if (hasKey(row, "saleId")) values.saleId = optionalText(row, "saleId");
  if (hasKey(row, "dependsOnProductId")) values.dependsOnProductId = optionalText(row, "dependsOnProductId");
  if (hasKey(row, "cancellationReason")) values.cancellationReason = optionalText(row, "cancellationReason");
  if (hasKey(row, "turnNumber")) values.turnNumber = optionalInteger(row, "turnNumber");
  values.priority = priorityOf(row);
  // The received time only serves to make the column set non-empty; its value is replaced below. A
  // row of just {"id", "updatedAt"} therefore still refreshes the stored time.
  if (hasKey(row, "updatedAt")) values.updatedAt = optionalSyncDate(row, "updatedAt");
  // This check has to precede the next line: once updatedAt is set the columns are never empty,
  // and a row with nothing to change would still be written.
  if (withoutId(values).toColumns().empty()) return;
  values.updatedAt = std::optional<DateTime>(apply.now);
  updateStoredOn(session, comandasTableInfo(), values);
}

void upsertComandaRow(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  // These three keys mark a full row. If even one is missing, the row can only update and never
  // inserts a kitchen order.
  if (!hasKey(row, "areaId") || !hasKey(row, "preSaleId") || !hasKey(row, "workingTurnId")) {
    return updateComandaPartially(session, *id, row, apply);
  }
  // A full row gives the sale id and status whether or not their keys came, so a missing saleId
  // clears the stored one. The three columns below and the priority are left out when missing.
  ComandasCompanion values{.id = *id,
                           .areaId = requiredText(row, "areaId"),
                           .preSaleId = requiredText(row, "preSaleId"),
                           .saleId = optionalText(row, "saleId"),
                           .workingTurnId = requiredText(row, "workingTurnId"),
                           .status = enumByNameOr(row, "status", ComandaStatus::pendiente),
                           .priority = priorityOf(row),
                           .createdAt = syncDateOr(row, "createdAt", apply.now),
                           .updatedAt = std::optional<DateTime>(apply.now)};
  if (hasKey(row, "dependsOnProductId")) values.dependsOnProductId = optionalText(row, "dependsOnProductId");
  if (hasKey(row, "cancellationReason")) values.cancellationReason = optionalText(row, "cancellationReason");
  if (hasKey(row, "turnNumber")) values.turnNumber = optionalInteger(row, "turnNumber");
  upsertByKeyOn(session, comandasTableInfo(), values);
}

void upsertComandaItemRow(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  // Every column is given and the row's own id is the key, so missing notes or a missing cart item
  // id clear the stored values. applyComandaItem is the one that matches by values.
  const ComandaItemsCompanion values{.id = *id,
                                     .comandaId = requiredText(row, "comandaId"),
                                     .productId = requiredText(row, "productId"),
                                     .quantity = wholeNumberOr(row, "quantity", 1),
                                     .notes = optionalText(row, "notes"),
                                     .cartItemId = optionalText(row, "cartItemId")};
  upsertByKeyOn(session, comandaItemsTableInfo(), values);
}

// The item of the kitchen order that the values match is updated under its
// own id (ComandasDao::upsertComandaItemOn), else a new one is inserted.
void applyComandaItem(DatabaseSession& session, const Operation& op, const ReplicaApply&) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, comandaItemsTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  ComandaItemsCompanion values{.comandaId = requiredText(data, "comandaId"),
                               .productId = requiredText(data, "productId"),
                               .quantity = wholeNumberOr(data, "quantity", 1)};
  // The id is optional for a change. Notes and the cart item id are likewise given only when their
  // keys came, so the DAO can tell a missing key from one sent to clear the value.
  if (holdsValue(data, "id")) values.id = requiredText(data, "id");
  if (hasKey(data, "notes")) values.notes = optionalText(data, "notes");
  if (hasKey(data, "cartItemId")) values.cartItemId = optionalText(data, "cartItemId");
  ComandasDao::upsertComandaItemOn(session, values);
}

}  // namespace

namespace replica_rules {

// Ties each entity type to the function that applies a change and the one that stores a bare row.
// The two differ on purpose for carts, lines, pre-sales and kitchen order items, so an edit to one
// does not reach the other unless it calls it. The list is built on the first call and lives until
// the program ends, so the reference stays valid.
const std::vector<ReplicaRule>& orderRules() {
  static const std::vector<ReplicaRule> rules = {
      {EntityType::cartInstance, applyCartInstance, upsertCartInstanceRow},
      {EntityType::cartItem, applyCartItem, upsertCartItemRow},
      {EntityType::preSale, applyPreSale, upsertPreSaleRow},
      commonRule<ComandasDao::deleteComandaOn, upsertComandaRow>(EntityType::comanda),
      {EntityType::comandaItem, applyComandaItem, upsertComandaItemRow},
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
