// SPDX-License-Identifier: MIT
// The custom actions of "cart": the open carts of the point of sale, their
// instances and lines. None moves stock: a terminal reserves a line's units
// with the product's own actions.
#include <optional>
#include <string>
#include <utility>

#include "core/errors/unsupported_operation.h"
#include "data/daos/cart_dao.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/validation/number_rules.h"
#include "network/sync/command_data.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/queries/entity_serializers.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

// By line when "cartItemId" is sent, else the cart instance's newest line of "productId".
CartDao::LineAddress lineAddress(const CustomCommandInput& input) {
  // A sent line id wins: the entity id and "productId" are then not read at all, so a command that
  // names its line may come without either.
  if (std::optional<std::string> cartItemId = optionalText(input.data, "cartItemId")) {
    return {.cartItemId = std::move(cartItemId)};
  }
  // Here both are required, and the braces evaluate left to right, so a missing entity id is
  // reported before a missing "productId".
  return {.cartInstanceId = requiredEntityId(input.entityId), .productId = requiredText(input.data, "productId")};
}

}  // namespace

// Picks the branch by exact action name and reads the data before calling CartDao. The two
// instance actions return by themselves because their result id comes from CartDao; the others
// share the return at the end.
CustomCommandResult cartCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "createCartInstance") {
    return {.resultEntityId = CartDao::createCartInstanceOn(session, requiredText(data, "userId"),
                                                            textOr(data, "name", "")),
            .resultData = std::nullopt};
  }
  if (action == "ensureDefaultCartInstance") {
    const CartInstance instance =
        CartDao::ensureDefaultCartInstanceOn(session, requiredText(data, "userId"), textOr(data, "name", ""));
    // The row goes back along with its id, unlike createCartInstance, which answers with the id
    // alone.
    return {.resultEntityId = instance.id, .resultData = instance.toWire()};
  }
  if (action == "addItem") {
    const std::string& cartInstanceId = requiredEntityId(input.entityId);
    const std::string productId = requiredText(data, "productId");
    const std::int64_t quantity = requiredWholeNumber(data, "quantity");
    requirePositiveQuantity(static_cast<double>(quantity));
    // A sender that chooses the line's id here can address that same line later through
    // lineAddress, without relying on the newest line of the product.
    if (const std::optional<std::string> cartItemId = optionalText(data, "cartItemId")) {
      CartDao::insertItemToCartOn(session, cartInstanceId, productId, quantity, cartItemId);
    } else {
      CartDao::addItemToCartOn(session, cartInstanceId, productId, quantity);
    }
  } else if (action == "incrementItemQuantity") {
    // Without "quantity" the step is 1; a sent value must still pass the positive check. The line
    // is found by "cartItemId" only, with no fallback to the product.
    const std::int64_t quantity = wholeNumberOr(data, "quantity", 1);
    requirePositiveQuantity(static_cast<double>(quantity));
    CartDao::incrementItemQuantityOn(session, requiredText(data, "cartItemId"), quantity);
  } else if (action == "updateItemQuantity") {
    const std::int64_t quantity = requiredWholeNumber(data, "quantity");
    // The check the plain line write also uses, which there lets 0 through, not the positive one
    // of addItem.
    requireLineQuantity(quantity);
    CartDao::updateLineOn(session, lineAddress(input), {.quantity = quantity});
  } else if (action == "removeItem") {
    CartDao::removeLineOn(session, lineAddress(input));
  } else if (action == "clearCart") {
    CartDao::clearCartOn(session, requiredEntityId(input.entityId));
    // Only the lines are noted: this clear gives no stock back, unlike the restoring one a cart's
    // delete runs.
    session.noteWrites({"cart_items"});
  } else if (action == "updateInstanceDiscount") {
    CartDao::updateCartInstanceDiscountOn(session, requiredEntityId(input.entityId), optionalText(data, "discountType"),
                                          numberOr(data, "discountValue", 0));
    session.noteWrites({"cart_instances"});
  } else if (action == "updateInstanceCustomer") {
    CartDao::updateCartInstanceCustomerOn(session, requiredEntityId(input.entityId), optionalText(data, "customerId"),
                                          optionalText(data, "customerName"));
  } else if (action == "updateItemDiscount") {
    // Both columns are given whatever was sent, so data with neither key sets no type and a value
    // of 0, which takes the discount off.
    const CartItemsCompanion values{.discountType = optionalText(data, "discountType"),
                                    .discountValue = numberOr(data, "discountValue", 0)};
    CartDao::updateLineOn(session, lineAddress(input), values);
  } else if (action == "updateItemNotes") {
    // Missing "notes" clears the stored text, whereas the plain line write leaves it alone when
    // the key is absent.
    const CartItemsCompanion values{.notes = optionalText(data, "notes")};
    CartDao::updateLineOn(session, lineAddress(input), values);
  } else if (action == "updateItemSendStrategy") {
    // The strategy must be a known name. The dependency is written with it, so leaving out
    // "dependsOnProductId" drops an earlier one.
    const CartItemsCompanion values{
        .sendStrategy = std::optional<SendStrategy>(enumFromName<SendStrategy>(requiredText(data, "sendStrategy"))),
        .dependsOnProductId = optionalText(data, "dependsOnProductId")};
    CartDao::updateLineOn(session, lineAddress(input), values);
  } else {
    // Without this throw an unknown action would reach the return below and look like a success.
    throw UnsupportedOperation("Unknown cart custom action: " + action);
  }
  // Echoes the sent entity id, which may be empty when the line was named by "cartItemId"; addItem
  // does not report its line's id here.
  return {.resultEntityId = input.entityId, .resultData = std::nullopt};
}

}  // namespace tarvex::entity_routines
