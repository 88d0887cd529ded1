// SPDX-License-Identifier: MIT
// The custom actions that move stock: a product's stock and recipe, an
// ingredient's stock, movements, waste, returns and purchases. Each reads its
// keys strictly and runs the data layer's worker-side step.
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "core/utils/uuid.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/daos/returns_dao.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/stock_movements_dao.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "network/sync/command_data.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/commands/stock_refusals.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

// Marked noreturn so that callers can use it as the whole failure branch of an if: the lines after
// that branch, such as the note of changed tables, run only when the stock step succeeded.
[[noreturn]] void insufficientStock(StockEntityType type, const std::string& id) {
  throw refusedStockAction(type, id);
}

// The text is read before it is matched to a member, so a missing key fails in requiredText and
// only a present text reaches enumFromName.
template <class E>
E requiredEnum(const Json& data, std::string_view key) {
  return enumFromName<E>(requiredText(data, key));
}

// Both ids are read as optional, so this reader accepts a line without either one. Quantity and
// price must be there and may be fractional, unlike the whole quantities of a return.
std::vector<PurchaseItemInput> purchaseItems(const Json& data) {
  std::vector<PurchaseItemInput> items;
  for (const Json& entry : requiredList(data, "items")) {
    items.push_back(PurchaseItemInput{.ingredientId = optionalText(entry, "ingredientId"),
                                      .productId = optionalText(entry, "productId"),
                                      .quantity = requiredNumber(entry, "quantity"),
                                      .unitaryPriceBuy = requiredNumber(entry, "unitaryPriceBuy")});
  }
  return items;
}

// A return line points at the sale line it undoes, not at a product, and its quantity must be a
// whole number. An empty list gives an empty vector here; returnCustom is the one that refuses it.
std::vector<ReturnItemInput> returnItems(const Json& data) {
  std::vector<ReturnItemInput> items;
  for (const Json& entry : requiredList(data, "items")) {
    items.push_back(ReturnItemInput{.saleItemId = requiredText(entry, "saleItemId"),
                                    .quantity = requiredWholeNumber(entry, "quantity")});
  }
  return items;
}

}  // namespace

// Declared between the two unnamed namespaces on purpose of linkage: inside one of them this would
// declare a separate internal function instead of the shared routine called below.
void product(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);  // _catalog

namespace {

// The product row as its create or update command carries it, then its whole
// recipe, in the command's one transaction.
void writeProductWithRecipe(DatabaseSession& session, const CustomCommandInput& input, OperationType type) {
  // The command's entity id is the authority for the product, whatever id the sent row carries.
  const std::string& id = requiredEntityId(input.entityId);
  const auto row = input.data.find("product");
  if (row == input.data.end() || !row->is_object()) throw std::invalid_argument("product must be an object");
  // The input is const, so the row is copied before its id is overwritten. With entity id "p1" and
  // a row that says "p2", the product is written as "p1", the same id the recipe lines get.
  Json productData = *row;
  productData["id"] = id;
  // Only an update looks the product up first. An unknown id is refused here, before the row or
  // the recipe is touched.
  if (type == OperationType::update && !ProductsDao::getProductByIdOn(session, id))
    throw Refusal(RefusalKind::productNotFound, {id});
  // The row goes through the same routine as a plain product command, so both share one way of
  // writing it. No principal is handed on, only the command's time.
  product(session, Operation::make(type, "product", id, std::move(productData)), nullptr, input.now);
  std::vector<ProductIngredient> recipe;
  // The recipe is read after the row has been written, so a malformed line throws with that write
  // already made in the transaction. An empty list is passed on as a recipe without lines, which
  // differs from a missing "recipe" key.
  for (const Json& line : requiredList(input.data, "recipe"))
    recipe.push_back(ProductIngredient{.productId = id,
                                       .ingredientId = requiredText(line, "ingredientId"),
                                       .quantity = requiredNumber(line, "quantity")});
  // This replaces the stored recipe instead of merging into it, so the client must send the lines
  // it wants to keep as well as the changed ones.
  ProductsDao::replaceRecipeOn(session, id, recipe);
}

}  // namespace

// The chain picks one step by action name and shares a single answer, the product's id. A new
// branch has to throw on failure, because reaching the end reports success.
CustomCommandResult productCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  // A lambda, so that the id is demanded only where it is used: an unknown action sent without an
  // id is reported as an unknown action, not as a missing id.
  const auto productId = [&]() -> const std::string& { return requiredEntityId(input.entityId); };
  if (action == "reserveStock") {
    const std::int64_t quantity = requiredWholeNumber(data, "quantity");
    // A false result means that the stock could not be reserved. The refusal throws, so the tables
    // below are not noted for a failed reservation.
    if (!reserveProductStock(session, productId(), quantity)) insufficientStock(StockEntityType::product, productId());
    // The step is called directly, not through ProductsDao, so the changed tables are named here.
    // Ingredients are listed because a product's stock step can reach its recipe.
    session.noteWrites({"products", "ingredients"});
  } else if (action == "deductStock") {
    const std::int64_t quantity = requiredWholeNumber(data, "quantity");
    if (!ProductsDao::deductStockOn(session, productId(), quantity)) insufficientStock(StockEntityType::product, productId());
  } else if (action == "restoreStock") {
    const std::int64_t quantity = requiredWholeNumber(data, "quantity");
    // Giving stock back has no refusal branch, unlike reserving and deducting it.
    restoreProductStock(session, productId(), quantity);
    session.noteWrites({"products", "ingredients"});
  } else if (action == "applyStockDelta") {
    // The delta is one signed number that may be fractional, while the reserve, deduct and restore
    // actions take whole quantities.
    const double delta = requiredNumber(data, "delta");
    if (!applyEntityStockDelta(session, StockEntityType::product, productId(), delta)) insufficientStock(StockEntityType::product, productId());
    session.noteWrites({"products"});
  } else if (action == "createWithRecipe") {
    writeProductWithRecipe(session, input, OperationType::create);
  } else if (action == "updateWithRecipe") {
    writeProductWithRecipe(session, input, OperationType::update);
  } else if (action == "addIngredientToProduct") {
    // Read into a local first because C++ leaves the order of call arguments open: a command
    // missing both keys then fails on "ingredientId" before "quantity".
    const std::string ingredientId = requiredText(data, "ingredientId");
    ProductsDao::addIngredientToProductOn(session, productId(), ingredientId, requiredNumber(data, "quantity"));
  } else if (action == "updateIngredientQuantity") {
    const std::string ingredientId = requiredText(data, "ingredientId");
    ProductsDao::updateIngredientQuantityOn(session, productId(), ingredientId, requiredNumber(data, "quantity"));
  } else if (action == "removeIngredientFromProduct") {
    const std::string ingredientId = requiredText(data, "ingredientId");
    ProductsDao::removeIngredientFromProductOn(session, productId(), ingredientId);
  } else {
    unknownCustomAction("product", action);
  }
  return {productId(), std::nullopt};
}

// Increase reads its number from "quantity" but decrease reads it from "amount", so the two
// payloads are not interchangeable. Only the delta action has a result that is tested here and
// turned into a refusal.
CustomCommandResult ingredientCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "increaseStock") {
    const double quantity = requiredNumber(data, "quantity");
    IngredientsDao::increaseStockOn(session, requiredEntityId(input.entityId), quantity);
  } else if (action == "decreaseStock") {
    const double amount = requiredNumber(data, "amount");
    IngredientsDao::decreaseStockOn(session, requiredEntityId(input.entityId), amount);
  } else if (action == "applyStockDelta") {
    const double delta = requiredNumber(data, "delta");
    const std::string& id = requiredEntityId(input.entityId);
    if (!applyEntityStockDelta(session, StockEntityType::ingredient, id, delta)) insufficientStock(StockEntityType::ingredient, id);
    // Reached only after the delta was applied, since insufficientStock throws.
    session.noteWrites({"ingredients"});
  } else {
    unknownCustomAction("ingredient", action);
  }
  return {requiredEntityId(input.entityId), std::nullopt};
}

// The keys are read one by one into locals, so the first bad key in this order decides the error
// and nothing is registered before the last one is read.
CustomCommandResult stockMovementCustom(DatabaseSession& session, const CustomCommandInput& input) {
  if (input.action != "registerMovement") unknownCustomAction("stockMovement", input.action);
  const Json& data = input.data;
  const auto entityType = requiredEnum<StockEntityType>(data, "entityType");
  const std::string entityId = requiredText(data, "entityId");
  const auto movementType = requiredEnum<MovementType>(data, "movementType");
  const double quantity = requiredNumber(data, "quantity");
  const std::optional<std::string> reason = optionalText(data, "reason");
  const std::string userId = requiredText(data, "userId");
  const std::optional<std::string> workingTurnId = optionalText(data, "workingTurnId");
  // The entity id comes before its type here and the user before the reason; createMermaOn takes
  // the type first. The answer carries the id this call returns, not that of the moved entity.
  std::string id = StockMovementsDao::registerMovementOn(session, entityId, entityType, movementType, quantity, userId,
                                                         reason, workingTurnId);
  return {std::move(id), std::nullopt};
}

CustomCommandResult mermaCustom(DatabaseSession& session, const CustomCommandInput& input) {
  if (input.action != "createMerma") unknownCustomAction("merma", input.action);
  const Json& data = input.data;
  const auto entityType = requiredEnum<StockEntityType>(data, "entityType");
  const std::string entityId = requiredText(data, "entityId");
  const auto reason = requiredEnum<MermaReason>(data, "reason");
  const double quantity = requiredNumber(data, "quantity");
  const std::optional<std::string> description = optionalText(data, "description");
  const std::string userId = requiredText(data, "userId");
  const std::optional<std::string> workingTurnId = optionalText(data, "workingTurnId");
  // The description and the working turn may be absent and are then passed as empty optionals. The
  // id answered is the one createMermaOn returns.
  std::string id =
      MermasDao::createMermaOn(session, entityType, entityId, reason, quantity, userId, description, workingTurnId);
  return {std::move(id), std::nullopt};
}

CustomCommandResult returnCustom(DatabaseSession& session, const CustomCommandInput& input) {
  if (input.action != "createReturn") unknownCustomAction("return", input.action);
  const Json& data = input.data;
  // The return's id is made on this side, from the session's stamps, and is not read from the
  // data. It is kept in the request because the answer below needs it.
  NewReturn request{.id = session.stamps().newId(),
                    .saleId = requiredText(data, "saleId"),
                    .items = returnItems(data),
                    .reason = requiredEnum<ReturnReason>(data, "reason"),
                    .notes = optionalText(data, "notes"),
                    .userId = requiredText(data, "userId")};
  // A list that is present but empty gets its own refusal, before the data layer is called.
  if (request.items.empty()) throw Refusal(RefusalKind::nothingToReturn);
  ReturnsDao::createReturnOn(session, request);
  return {request.id, std::nullopt};
}

// Create and update read their lines with the same helper, but only the create reads a user and a
// working turn.
CustomCommandResult purchaseCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "createPurchase") {
    const std::vector<PurchaseItemInput> items = purchaseItems(data);
    const PurchaseDetails details{.notes = optionalText(data, "notes"),
                                  .supplierId = optionalText(data, "supplierId"),
                                  .workingTurnId = optionalText(data, "workingTurnId")};
    std::string id = PurchasesDao::createPurchaseOn(session, items, requiredText(data, "userId"), details);
    return {std::move(id), std::nullopt};
  }
  if (action == "updatePurchase") {
    const std::vector<PurchaseItemInput> items = purchaseItems(data);
    std::string id = requiredText(data, "id");
    // A correction that names no supplier keeps the stored one.
    std::optional<std::string> supplierId = optionalText(data, "supplierId");
    // Tests for the key itself, because optionalText alone cannot tell an unsent supplier from one
    // sent without a value. With "s1" stored, data without the key passes "s1" on, and data with
    // "s2" passes "s2".
    if (!data.contains("supplierId")) {
      // If no purchase is found the supplier stays empty and the update is still called with the
      // id.
      if (auto stored = PurchasesDao::getPurchaseWithItemsOn(session, id)) supplierId = stored->purchase.supplierId;
    }
    // Notes have no such fallback: data without them passes an empty optional.
    PurchasesDao::updatePurchaseOn(session, id, items, optionalText(data, "notes"), supplierId);
    return {std::move(id), std::nullopt};
  }
  unknownCustomAction("purchase", action);
}

}  // namespace tarvex::entity_routines
