// SPDX-License-Identifier: MIT
// The rows each custom action changed: what a few actions read before they
// run (the children they may remove), and after every action the keys of the
// rows to send, read back as canonical operations by resolveOps.
//
// Ids come from the command's entity id, the result, the data or the result
// data; a key is added only for a non-empty text. "The result id" is the
// result's entity id, else the command's.
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/audit_logs_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/whole_table_reads.h"
#include "data/tables/audit_logs.h"
#include "data/tables/cart_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/purchase_items.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/user_areas.h"
#include "network/server/commands/database_operations.h"
#include "network/server/commands/custom_routine_support.h"

namespace tarvex::database_operations {
namespace {

// The text at `key` of an object, or "" for anything else.
std::string textAt(const Json& object, std::string_view key) {
  // A missing key, a null and a number all end as "", which upsert and remove drop, so callers can
  // pass optional ids straight on without checking them.
  if (!object.is_object()) return {};
  const auto found = object.find(std::string(key));
  if (found == object.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// The entries of the data's list at `key`: none when absent or null.
// @throw std::invalid_argument for any other kind than a list.
const Json& listAt(const Json& data, std::string_view key) {
  // Static because the function returns a reference: the empty list has to outlive the call. In
  // the other case the reference points into `data`, which the caller must keep alive while it
  // loops.
  static const Json none = Json::array();
  if (!data.is_object()) return none;
  const auto found = data.find(std::string(key));
  if (found == data.end() || found->is_null()) return none;
  if (!found->is_array()) throw std::invalid_argument("\"" + std::string(key) + "\" must be a list");
  return *found;
}

// The child rows of a parent: the child table, the column naming the parent
// and the order the children are read in.
struct ChildRows {
  // A pointer to the accessor, not the table itself: the constants below are built during static
  // initialization, and this way they call no accessor until a query needs the table.
  const TableInfo& (*table)();
  std::string_view parentColumn;
  RowOrder order = RowOrder::asRead;
};

// An empty parentId is not filtered out here, the query still runs with it; callers whose id may
// be missing and must not match anything test it first.
std::vector<std::string> idsOf(DatabaseSession& session, const ChildRows& children, const std::string& parentId) {
  return idsWhereOn(session, children.table(),
                    {.where = {{children.parentColumn, parentId}}, .order = children.order});
}

// The upserts and deletes of one action, keys without an id left out.
class AffectedKeys {
 public:
  // Keeps references to the session and to the captured state, so both must outlive this object;
  // the keys themselves are copied.
  AffectedKeys(DatabaseSession& session, const PreAffected& before, DateTime now)
      : session_(session), before_(before), now_(now) {}

  // Keys are kept in call order and not deduplicated here: a product sold on two lines of one sale
  // is queued twice.
  void upsert(EntityType type, const std::string& id) {
    if (!id.empty()) upserts_.push_back(EntityKey{type, id});
  }
  void remove(EntityType type, const std::string& id) {
    if (!id.empty()) deletes_.push_back(EntityKey{type, id});
  }

  // Reads the recipe as it stands after the action. Ingredients of a product that the action took
  // off a document are not found this way; they come from the extra upserts captured before.
  void recipeIngredients(const std::string& productId) {
    if (productId.empty()) return;
    for (const auto& line : recipeOf(session_, productId)) {
      upsert(EntityType::ingredient, line.ingredientId);
    }
  }

  /// Every present child as an upsert; every child captured before and gone
  /// as a delete. The present ids, in the query's order.
  std::vector<std::string> children(EntityType childType, const ChildRows& rows, const std::string& parentId) {
    // With a, b and c captured before and b, c and d present now, this queues upserts for b, c and
    // d and a delete for a. An action for which nothing was captured gets upserts only.
    std::vector<std::string> present = idsOf(session_, rows, parentId);
    for (const std::string& id : present) upsert(childType, id);
    const std::set<std::string> now(present.begin(), present.end());
    for (const std::string& id : before_.beforeChildIds) {
      if (!now.contains(id)) remove(childType, id);
    }
    return present;
  }

  /// Every child captured before whose row is gone from `table`, as a delete.
  void goneChildren(EntityType childType, const TableInfo& table) {
    // Tests each captured id against the table by itself, since these rows have no common parent
    // to query. A captured row that still exists is simply not reported.
    for (const std::string& id : before_.beforeChildIds) {
      if (!rowExistsOn(session_, table, id)) remove(childType, id);
    }
  }

  /// Every child captured before that is not among `present`, as a delete.
  void childrenNotAmong(EntityType childType, const std::set<std::string>& present) {
    // For callers that know the remaining ids without a query, such as a recipe whose lines came
    // with the command.
    for (const std::string& id : before_.beforeChildIds)
      if (!present.contains(id)) remove(childType, id);
  }

  // Rows that lines pointed to before the action. Once a line is deleted or names another product,
  // nothing in the database leads from the document to the old one, so these keys must have been
  // captured.
  void extraUpserts() {
    for (const EntityKey& entry : before_.extraUpserts) upsert(entry.type, entry.id);
  }

  // Call it last: it hands over the keys queued so far, and the rows are read through the session
  // at that moment, not when the keys were added.
  std::vector<Operation> resolved() { return resolveOps(session_, upserts_, deletes_, now_); }

  DatabaseSession& session() { return session_; }

 private:
  DatabaseSession& session_;
  const PreAffected& before_;
  DateTime now_;
  std::vector<EntityKey> upserts_;
  std::vector<EntityKey> deletes_;
};

// Linear search that keeps the order of first appearance. Several lines often share an ingredient,
// and each should be captured once.
void addUnique(std::vector<EntityKey>& keys, EntityType type, const std::string& id) {
  if (id.empty()) return;
  EntityKey entry{type, id};
  if (std::find(keys.begin(), keys.end(), entry) == keys.end()) keys.push_back(std::move(entry));
}

// Only the exact text "ingredient" selects the ingredient; a missing or different value counts as
// a product.
EntityType stockEntityOf(const Json& data) {
  return textAt(data, "entityType") == "ingredient" ? EntityType::ingredient : EntityType::product;
}

bool isOneOf(const std::string& action, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), action) != names.end();
}

const ChildRows kCartItemsOf{cartItemsTableInfo, "cart_instance_id"};
// The only child list here with an explicit order: a sale's lines are queued in the order they
// were inserted.
const ChildRows kSaleItemsOf{saleItemsTableInfo, "sale_id", RowOrder::inserted};
const ChildRows kPurchaseItemsOf{purchaseItemsTableInfo, "purchase_id"};
const ChildRows kUserAreasOf{userAreasTableInfo, "user_id"};
const ChildRows kReturnItemsOf{saleReturnItemsTableInfo, "return_id"};
const ChildRows kComandaItemsOf{comandaItemsTableInfo, "comanda_id"};
// This and the next describe comandas by a shared column, not as owned children. They are used
// with idsOf only, so a comanda is never queued as a delete through them.
const ChildRows kComandasOfPreSale{comandasTableInfo, "pre_sale_id"};
const ChildRows kComandasOfArea{comandasTableInfo, "area_id"};

// An action that no branch names queues nothing; the same holds for the other functions of this
// kind below. A new custom action therefore needs its branch here before its rows are sent.
void productRows(AffectedKeys& keys, const std::string& action, const std::string& entityId, const Json& data) {
  if (isOneOf(action, {"reserveStock", "restoreStock"})) {
    keys.upsert(EntityType::product, entityId);
    // Reserving and restoring also send the ingredients of the product's recipe, while the plain
    // stock changes below send the product alone.
    keys.recipeIngredients(entityId);
  } else if (isOneOf(action, {"deductStock", "applyStockDelta"})) {
    keys.upsert(EntityType::product, entityId);
  } else if (isOneOf(action, {"createWithRecipe", "updateWithRecipe"})) {
    keys.upsert(EntityType::product, entityId);
    // A recipe line's id is the product's and the ingredient's joined by a bar: product p1 with
    // ingredient i1 gives "p1|i1". The set folds an ingredient listed twice into one key.
    std::set<std::string> lines;
    const auto recipe = data.find("recipe");
    if (recipe != data.end() && recipe->is_array())
      for (const Json& line : *recipe) lines.insert(entityId + "|" + textAt(line, "ingredientId"));
    for (const std::string& line : lines) keys.upsert(EntityType::productIngredient, line);
    // If "p1|i1" and "p1|i2" were captured and the command sends i2 and i3, the upserts are
    // "p1|i2" and "p1|i3" and the delete is "p1|i1". A createWithRecipe captured nothing, so it
    // deletes nothing.
    keys.childrenNotAmong(EntityType::productIngredient, lines);
  } else if (isOneOf(action, {"addIngredientToProduct", "updateIngredientQuantity", "removeIngredientFromProduct"})) {
    const std::string ingredientId = textAt(data, "ingredientId");
    // Both halves must be tested before they are joined: "p1|" is not empty, so upsert and remove
    // would accept it.
    if (entityId.empty() || ingredientId.empty()) return;
    const std::string lineId = entityId + "|" + ingredientId;
    if (action == "removeIngredientFromProduct") {
      // Needs no capture before the action, since the id of the deleted line can be built from the
      // command alone.
      keys.remove(EntityType::productIngredient, lineId);
    } else {
      keys.upsert(EntityType::productIngredient, lineId);
    }
  }
}

void cartRows(AffectedKeys& keys, const std::string& action, const std::string& entityId, const Json& data,
              const std::string& resultId) {
  if (isOneOf(action, {"createCartInstance", "ensureDefaultCartInstance"})) {
    keys.upsert(EntityType::cartInstance, resultId);
  } else if (isOneOf(action, {"addItem", "removeItem", "clearCart"})) {
    keys.upsert(EntityType::cartInstance, entityId);
    // For removeItem and clearCart the items were captured, so those now gone become deletes.
    // addItem has no capture and yields only the items present.
    keys.children(EntityType::cartItem, kCartItemsOf, entityId);
  } else if (isOneOf(action, {"updateItemQuantity", "incrementItemQuantity", "updateItemDiscount", "updateItemNotes",
                              "updateItemSendStrategy"})) {
    keys.upsert(EntityType::cartInstance, entityId);
    // The presence of the key decides, not its value: with a cartItemId in the data the product is
    // not consulted, even if that id finds no row.
    const bool byId = data.is_object() && data.contains("cartItemId");
    const std::vector<CartItem> items =
        byId ? rowsWhereOn<CartItem>(keys.session(), cartItemsTableInfo(),
                                     {.where = {{"id", textAt(data, "cartItemId")}}})
             : rowsWhereOn<CartItem>(
                   keys.session(), cartItemsTableInfo(),
                   {.where = {{"cart_instance_id", entityId}, {"product_id", textAt(data, "productId")}}, .limit = 1});
    // No matching row means no item key; the cart queued above is still sent.
    if (!items.empty()) keys.upsert(EntityType::cartItem, items.front().id);
  } else if (isOneOf(action, {"updateInstanceDiscount", "updateInstanceCustomer"})) {
    keys.upsert(EntityType::cartInstance, entityId);
  }
}

void saleRows(AffectedKeys& keys, const std::string& action, const std::string& entityId, const Json& data,
              const CustomCommandResult& result, const std::string& resultId) {
  DatabaseSession& session = keys.session();
  if (isOneOf(action, {"createSale", "checkout"})) {
    keys.upsert(EntityType::sale, resultId);
    // The command may have given neither a result id nor an entity id; without this test the query
    // would look for lines whose sale id is empty text.
    if (!resultId.empty()) {
      for (const std::string& id : idsOf(session, kSaleItemsOf, resultId)) keys.upsert(EntityType::saleItem, id);
    }
    // The products come from the command's own items, not from the stored lines. Anything but a
    // list under "items" throws, and the collection ends without a result.
    for (const Json& item : listAt(data, "items")) keys.upsert(EntityType::product, textAt(item, "productId"));
    keys.upsert(EntityType::workingTurn, textAt(data, "workingTurnId"));
    keys.upsert(EntityType::preSale, textAt(data, "preSaleId"));
    const std::string cartId = textAt(data, "cartInstanceId");
    keys.upsert(EntityType::cartInstance, cartId);
    if (action == "checkout") {
      // A checkout can answer with a second pre-sale, named in its result data; it is sent beside
      // the one the command named. Without result data the id is empty and is dropped.
      keys.upsert(EntityType::preSale, result.resultData ? textAt(*result.resultData, "newPreSaleId") : std::string());
      // The cart's items were captured before the checkout, so those it removed are sent as
      // deletes. createSale has no such capture and leaves the items out.
      keys.children(EntityType::cartItem, kCartItemsOf, cartId);
    }
  } else if (action == "editSale") {
    std::string saleId = textAt(data, "saleId");
    if (!(data.is_object() && data.contains("saleId"))) saleId = entityId;
    keys.upsert(EntityType::sale, saleId);
    // Lines the edit dropped become deletes, because capturePreAffected took the ids of the sale's
    // lines beforehand.
    keys.children(EntityType::saleItem, kSaleItemsOf, saleId);
    // Covers the products on the sale after the edit, with their ingredients; the extra upserts
    // below add those that were on it before. Example: swapping p1 for p2 finds p2 here and p1
    // there.
    for (const auto& item : SalesDao::getSaleItemsOn(session, saleId)) {
      if (!item.productId) continue;
      keys.upsert(EntityType::product, *item.productId);
      keys.recipeIngredients(*item.productId);
    }
    keys.extraUpserts();
    keys.upsert(EntityType::auditLog, result.resultData ? textAt(*result.resultData, "auditLogId") : std::string());
  } else if (action == "editSaleReturn") {
    keys.upsert(EntityType::saleReturn, resultId);
  }
}

void purchaseRows(AffectedKeys& keys, const Json& data, const CustomCommandResult& result) {
  // An empty result id also falls back to the data's id here, while the common result id falls
  // back only when the result has none at all.
  const std::string purchaseId =
      result.resultEntityId && !result.resultEntityId->empty() ? *result.resultEntityId : textAt(data, "id");
  keys.upsert(EntityType::purchase, purchaseId);
  keys.children(EntityType::purchaseItem, kPurchaseItemsOf, purchaseId);
  // A line may name a product or an ingredient; the id it lacks reads as "" and is dropped.
  for (const Json& item : listAt(data, "items")) {
    keys.upsert(EntityType::product, textAt(item, "productId"));
    keys.upsert(EntityType::ingredient, textAt(item, "ingredientId"));
  }
  // For an updatePurchase these are the products and ingredients of the lines as they were before,
  // including lines the update removed. For a createPurchase there are none.
  keys.extraUpserts();
  keys.upsert(EntityType::workingTurn, textAt(data, "workingTurnId"));
}

void returnRows(AffectedKeys& keys, const Json& data, const std::string& resultId) {
  DatabaseSession& session = keys.session();
  keys.upsert(EntityType::saleReturn, resultId);
  const std::string saleId = textAt(data, "saleId");
  keys.upsert(EntityType::sale, saleId);
  if (!resultId.empty()) {
    for (const std::string& id : idsOf(session, kReturnItemsOf, resultId)) {
      keys.upsert(EntityType::saleReturnItem, id);
    }
  }
  if (saleId.empty()) return;
  // Goes over every line of the sale, not only the returned ones, and queues the line, its product
  // and that product's ingredients. Lines without a product send just themselves.
  for (const auto& item : SalesDao::getSaleItemsOn(session, saleId)) {
    keys.upsert(EntityType::saleItem, item.id);
    if (!item.productId) continue;
    keys.upsert(EntityType::product, *item.productId);
    keys.recipeIngredients(*item.productId);
  }
}

void comandaRows(AffectedKeys& keys, const std::string& action, const std::string& entityId, const Json& data,
                 const CustomCommandResult& result, const std::string& resultId) {
  DatabaseSession& session = keys.session();
  if (action == "createComanda") {
    keys.upsert(EntityType::comanda, resultId);
    if (!resultId.empty()) {
      for (const std::string& id : idsOf(session, kComandaItemsOf, resultId)) {
        keys.upsert(EntityType::comandaItem, id);
      }
    }
    keys.upsert(EntityType::preSale, textAt(data, "preSaleId"));
  } else if (isOneOf(action, {"updateComandaStatus", "cancelComanda", "updateComandaSendStrategy"})) {
    keys.upsert(EntityType::comanda, entityId);
    // The command does not have to name the pre-sale, so it is taken from the stored comanda. If
    // that row is gone, only the key queued above remains.
    const auto comanda = rowsWhereOn<Comanda>(session, comandasTableInfo(), {.where = {{"id", entityId}}});
    if (comanda.empty()) return;
    // Sends all comandas of the same pre-sale, not just the one named. The named one is among
    // them, so its key is queued twice.
    for (const std::string& id : idsOf(session, kComandasOfPreSale, comanda.front().preSaleId)) {
      keys.upsert(EntityType::comanda, id);
    }
  } else if (action == "updateComandaPriority") {
    keys.upsert(EntityType::comanda, entityId);
  } else if (action == "reorderComandasInArea") {
    const std::string areaId = textAt(data, "areaId");
    if (areaId.empty()) return;
    // Sends every comanda of the area, whichever of them the new order moved; the command's entity
    // id plays no part.
    for (const std::string& id : idsOf(session, kComandasOfArea, areaId)) {
      keys.upsert(EntityType::comanda, id);
    }
  } else if (action == "releaseBlockedComandas") {
    if (!result.resultData) return;
    // Only the action itself knows which comandas it released, so the ids are read from its
    // result: {"released": ["c1", "c2"]} gives two upserts. Entries that are not text are skipped.
    for (const Json& id : listAt(*result.resultData, "released")) {
      if (id.is_string()) keys.upsert(EntityType::comanda, id.get<std::string>());
    }
  } else if (isOneOf(action, {"upsertComandaItem", "updateComandaItemNotes"})) {
    // The item is found by the result id, so one that the action has just created is covered too;
    // its comanda is known only from the data.
    keys.upsert(EntityType::comandaItem, resultId);
    keys.upsert(EntityType::comanda, textAt(data, "comandaId"));
  }
}

void userRows(AffectedKeys& keys, const std::string& action, const std::string& entityId, const std::string& resultId) {
  if (isOneOf(action, {"replaceModules", "updateAvatarPath", "changePassword"})) {
    keys.upsert(EntityType::user, entityId);
  } else if (action == "createUser") {
    keys.upsert(EntityType::user, resultId);
    // A new user has no captured areas, so this adds upserts only; replaceUserAreas below also
    // reports the areas it removed.
    keys.children(EntityType::userArea, kUserAreasOf, resultId);
  } else if (action == "replaceUserAreas") {
    keys.upsert(EntityType::user, entityId);
    keys.children(EntityType::userArea, kUserAreasOf, entityId);
  }
}

void auditLogRows(AffectedKeys& keys, const std::string& action, const std::string& resultId) {
  if (action == "createLog") {
    keys.upsert(EntityType::auditLog, resultId);
  } else if (action == "deleteOldLogs") {
    // The candidates captured before that are gone now, and the entry that
    // records the deletion.
    keys.goneChildren(EntityType::auditLog, auditLogsTableInfo());
    // The id of the entry comes from the result, or from the command when the result has none. It
    // is not among the captured candidates' deletes, as its row exists.
    keys.upsert(EntityType::auditLog, resultId);
  }
}

// The entries a deleteOldLogs may remove: those created before its cutoff,
// taken a minute late so that the clock's move between the capture and the
// delete never leaves one out (the collection reports only those gone).
std::vector<std::string> oldAuditLogCandidates(DatabaseSession& session, const Json& data, DateTime now) {
  // Days to keep when the data has no numeric daysToKeep.
  std::int64_t days = 90;
  if (data.is_object()) {
    const auto found = data.find("daysToKeep");
    // Read as a double so that whole and fractional JSON numbers both work; the cast drops the
    // fraction, so 30.9 keeps 30 days.
    if (found != data.end() && found->is_number()) days = static_cast<std::int64_t>(found->get<double>());
  }
  // With a cutoff of 12:00:00 the query uses 12:01:00. An entry created at 12:00:30 is then a
  // candidate, but if the action leaves it in place, goneChildren finds its row and sends no
  // delete.
  return AuditLogsDao::idsCreatedBeforeOn(session,
                                          DateTime::fromSeconds(auditLogCutoff(days, now).secondsSinceEpoch() + 60));
}

}  // namespace

// Must run before the action, on the same data: afterwards the removed rows can no longer be
// listed. An action without a branch here returns an empty capture, and then the collection queues
// no deletes from it.
PreAffected capturePreAffected(DatabaseSession& session, const std::string& entityType, const std::string& action,
                               const std::optional<std::string>& entityId, const Json& data, DateTime now) {
  PreAffected before;
  const std::string id = entityId.value_or(std::string());
  if (entityType == "cart" && isOneOf(action, {"removeItem", "clearCart"})) {
    before.beforeChildIds = idsOf(session, kCartItemsOf, id);
  } else if (entityType == "sale" && action == "checkout") {
    // The command is on the sale, so the cart is named in the data, not by the entity id.
    before.beforeChildIds = idsOf(session, kCartItemsOf, textAt(data, "cartInstanceId"));
  } else if (entityType == "sale" && action == "editSale") {
    for (const auto& item : SalesDao::getSaleItemsOn(session, textAt(data, "saleId"))) {
      before.beforeChildIds.push_back(item.id);
      // The line's id is already captured at this point; a line without a product only has nothing
      // more to add.
      if (!item.productId || item.productId->empty()) continue;
      addUnique(before.extraUpserts, EntityType::product, *item.productId);
      // The recipe is read now, before the edit, so the ingredients of a product that leaves the
      // sale are still sent.
      for (const auto& line : recipeOf(session, *item.productId)) {
        addUnique(before.extraUpserts, EntityType::ingredient, line.ingredientId);
      }
    }
  } else if (entityType == "product" && action == "updateWithRecipe") {
    // Builds the same "product|ingredient" ids as productRows, which compares the two as text;
    // both places must keep one format.
    for (const auto& line : recipeOf(session, id))
      before.beforeChildIds.push_back(id + "|" + line.ingredientId);
  } else if (entityType == "purchase" && action == "updatePurchase") {
    for (const auto& line : rowsWhereOn<PurchaseItem>(session, purchaseItemsTableInfo(),
                                                      {.where = {{"purchase_id", textAt(data, "id")}}})) {
      before.beforeChildIds.push_back(line.id);
      // The ingredient goes first: a line that names both adds only the ingredient here.
      if (line.ingredientId) {
        addUnique(before.extraUpserts, EntityType::ingredient, *line.ingredientId);
      } else if (line.productId) {
        addUnique(before.extraUpserts, EntityType::product, *line.productId);
      }
    }
  } else if (entityType == "user" && action == "replaceUserAreas") {
    before.beforeChildIds = idsOf(session, kUserAreasOf, id);
  } else if (entityType == "auditLog" && action == "deleteOldLogs") {
    before.beforeChildIds = oldAuditLogCandidates(session, data, now);
  }
  return before;
}

// Runs after the action, with the capture taken before it. The entity type and action are matched
// as exact text, and a pair that matches nothing resolves an empty set of keys.
std::vector<Operation> collectCustomAffected(DatabaseSession& session, const std::string& entityType,
                                             const std::string& action, const std::optional<std::string>& entityId,
                                             const Json& data, const CustomCommandResult& result,
                                             const PreAffected& before, DateTime now) {
  AffectedKeys keys(session, before, now);
  const std::string id = entityId.value_or(std::string());
  // Falls back only when the result has no id. An id that is present but empty stays empty, so
  // upserts of it are dropped; the currency branch relies on this to send nothing.
  const std::string resultId = result.resultEntityId.value_or(id);
  if (entityType == "product") {
    productRows(keys, action, id, data);
  } else if (entityType == "ingredient") {
    if (isOneOf(action, {"increaseStock", "decreaseStock", "applyStockDelta"})) keys.upsert(EntityType::ingredient, id);
  } else if (entityType == "cart") {
    cartRows(keys, action, id, data, resultId);
  } else if (entityType == "sale") {
    saleRows(keys, action, id, data, result, resultId);
  } else if (entityType == "purchase") {
    if (isOneOf(action, {"createPurchase", "updatePurchase"})) purchaseRows(keys, data, result);
  } else if (entityType == "return") {
    if (action == "createReturn") returnRows(keys, data, resultId);
  } else if (entityType == "merma") {
    if (action == "createMerma") {
      keys.upsert(EntityType::merma, resultId);
      // The product or ingredient whose stock the waste record concerns; the data's entityType
      // tells which.
      keys.upsert(stockEntityOf(data), textAt(data, "entityId"));
      // The waste record's movement carries the record's own id.
      keys.upsert(EntityType::stockMovement, resultId);
      keys.upsert(EntityType::workingTurn, textAt(data, "workingTurnId"));
    }
  } else if (entityType == "stockMovement") {
    if (action == "registerMovement") {
      keys.upsert(EntityType::stockMovement, resultId);
      keys.upsert(stockEntityOf(data), textAt(data, "entityId"));
    }
  } else if (entityType == "workingTurn") {
    if (isOneOf(action, {"openTurn", "closeTurn", "updateWorkingTurnSales"})) keys.upsert(EntityType::workingTurn, resultId);
  } else if (entityType == "comanda") {
    comandaRows(keys, action, id, data, result, resultId);
  } else if (entityType == "preSale") {
    if (action == "createPreSale") {
      keys.upsert(EntityType::preSale, resultId);
      keys.upsert(EntityType::cartInstance, textAt(data, "cartInstanceId"));
    } else if (isOneOf(action, {"markAsPaid", "markAsCancelled", "resetToActive"})) {
      keys.upsert(EntityType::preSale, id);
    }
  } else if (entityType == "user") {
    userRows(keys, action, id, resultId);
  } else if (entityType == "fixedExpense") {
    if (isOneOf(action, {"updateLastGeneratedDate", "updateActive"})) {
      keys.upsert(EntityType::fixedExpense,
                  result.resultEntityId && !result.resultEntityId->empty() ? *result.resultEntityId : textAt(data, "id"));
    }
    if (action == "bookDue" && result.resultData) {
      // A missing list counts as empty. The booked entries are objects with an id, while the fixed
      // expenses are listed as bare ids.
      for (const Json& expense : result.resultData->value("booked", Json::array()))
        keys.upsert(EntityType::expense, expense.value("id", std::string()));
      for (const Json& id : result.resultData->value("fixedExpenses", Json::array()))
        keys.upsert(EntityType::fixedExpense, id.get<std::string>());
    }
  } else if (entityType == "auditLog") {
    auditLogRows(keys, action, resultId);
  } else if (entityType == "appSetting") {
    // A setting is identified by its key from the data, not by the command's entity id or the
    // result.
    if (action == "setSetting") keys.upsert(EntityType::appSetting, textAt(data, "key"));
  } else if (entityType == "currency") {
    // An empty result id: the code was there already, nothing changed.
    if (action == "createIfNotExists") keys.upsert(EntityType::currency, resultId);
    // Setting a base currency can change several rows, so the action lists their ids itself;
    // without a "changed" list nothing is queued.
    if (action == "setBase" && result.resultData && result.resultData->contains("changed"))
      for (const Json& id : result.resultData->at("changed")) keys.upsert(EntityType::currency, id.get<std::string>());
  }
  return keys.resolved();
}

}  // namespace tarvex::database_operations
