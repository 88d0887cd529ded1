// SPDX-License-Identifier: MIT
#include "repositories/cart/remote_cart_repository.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/best_effort.h"
#include "core/streams/combinators.h"
#include "data/session/row_stamps.h"
#include "data/enums/enum_support.h"
#include "repositories/frame/remote_query_rows.h"

namespace tarvex {
namespace {

// Carries out cart operations by sending commands through a gateway and reading carts back through
// queries, with no cart rows kept here. The member functions build the payload and pass shared
// handles to free coroutines, which await the answer and turn it into an id, a cart or a stock
// outcome. Stock is handled in two ways: line writes whose answer may report a shortage, and a
// reserve, write and give-back sequence run from here. Operations that need several commands run
// them one after another on a repository from `held()`, so a step that throws stops the later ones
// and leaves the earlier ones in place.
constexpr const char* kCart = "cart";
// Lines are created, rewritten and deleted under this entity name, while named actions such as
// "addItem" go out under `kCart` with the cart's id.
constexpr const char* kCartItem = "cartItem";
constexpr const char* kCartInstance = "cartInstance";

// Expects a row with "instance" and "items", where each entry pairs an "item" with its "product".
// `at` throws on a missing key, so a malformed row fails the read instead of giving a half-filled
// cart. Lines keep the order of the row.
CartInstanceWithItems cartFromRow(const Json& row) {
  CartInstanceWithItems cart{CartInstance::fromJson(row.at("instance")), {}};
  for (const Json& line : row.at("items")) {
    cart.items.push_back({CartItem::fromJson(line.at("item")), Product::fromJson(line.at("product"))});
  }
  return cart;
}

// Shared by the one-off listing and the watched stream, so both queries must deliver rows of the
// same shape.
std::vector<CartInstanceWithItems> cartsFromRows(const QueryRows& rows) { return rowsReadWith(rows, cartFromRow); }

// The coroutines below hold what they use: the repository may be replaced
// while a command or query is out.


Task<std::string> sendAddItem(std::shared_ptr<CommandGateway> gateway, Command command, std::string lineId) {
  // The answer is awaited only for its failure. The id returned is the one the caller already put
  // into the command, so nothing is read from the response.
  auto sent = orThrow(sendHoldingGateway(std::move(gateway), std::move(command)));
  co_await std::move(sent);
  co_return lineId;
}

// `queries` is taken by value and stays in the coroutine frame until the rows are in.
Task<QueryRows> queryOn(std::shared_ptr<RemoteQueryManager> queries, std::string name, Json params) {
  auto pending = queries->queryOnce(std::move(name), std::move(params));
  co_return co_await std::move(pending);
}

// Reads only the first row. No rows means no match and gives nullopt, while a row without a string
// "id" throws.
Task<std::optional<std::string>> firstRowId(Task<QueryRows> query) {
  const QueryRows rows = co_await std::move(query);
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front().at("id").get<std::string>();
}

// An unknown cart is an ordinary outcome here: an empty result becomes nullopt, not an exception.
Task<std::optional<CartInstance>> firstInstance(Task<QueryRows> query) {
  const QueryRows rows = co_await std::move(query);
  if (rows.empty()) co_return std::nullopt;
  co_return CartInstance::fromJson(rows.front());
}

Task<std::vector<CartInstanceWithItems>> cartsOf(Task<QueryRows> query) {
  const QueryRows rows = co_await std::move(query);
  co_return cartsFromRows(rows);
}

// The line as the server stores it, from the listing of its cart's owner
// (the server has no query of one line by id).
Task<std::optional<Json>> storedLine(std::shared_ptr<RemoteQueryManager> queries, std::string cartInstanceId,
                                     std::string cartItemId) {
  // The first query serves only to learn the cart's owner, because the listing is asked for by
  // user. `queries` is copied here since the second query needs it too.
  auto instanceQuery = queryOn(queries, "getCartInstanceById:cart", Json{{"id", std::move(cartInstanceId)}});
  const QueryRows instances = co_await std::move(instanceQuery);
  // Without the cart there is no owner to list by, so the line counts as not found.
  if (instances.empty()) co_return std::nullopt;
  auto listingQuery =
      queryOn(queries, "getCartInstancesForUser:cart", Json{{"userId", instances.front().at("userId")}});
  const QueryRows carts = co_await std::move(listingQuery);
  // The search covers all carts in the owner's listing and matches on the line id alone. A line
  // found in another cart of the same user is therefore returned as well.
  for (const Json& cart : carts) {
    for (const Json& line : cart.at("items")) {
      const Json& item = line.at("item");
      if (item.at("id") == cartItemId) co_return item;
    }
  }
  co_return std::nullopt;
}

// Rewrites the stored line with a new quantity as one plain write: the server
// reserves the units it gains, gives back those it loses, and drops a line
// left without units.
Task<CartStockChange> writeLineQuantity(std::shared_ptr<RemoteQueryManager> queries,
                                        std::shared_ptr<CommandGateway> gateway, std::string cartInstanceId,
                                        std::string cartItemId, std::optional<std::int64_t> quantity) {
  // `cartItemId` is copied, not moved, because it is needed again for the payload and for the
  // command's target.
  auto lookUp = storedLine(std::move(queries), cartInstanceId, cartItemId);
  std::optional<Json> line = co_await std::move(lookUp);
  // No command is sent for an unknown line, which lets callers tell `noLine` from `noStock`.
  if (!line) co_return CartStockChange::noLine;
  // The payload is the whole stored row with its quantity replaced, so the other fields go back as
  // they were read. With 2 units stored, an empty `quantity` writes 3 and a `quantity` of 5 writes
  // 5. The number sent is the new total, not the difference.
  const std::int64_t stored = line->at("quantity").get<std::int64_t>();
  (*line)["quantity"] = quantity.value_or(stored + 1);
  (*line)["cartItemId"] = cartItemId;
  auto write = sendHoldingGateway(std::move(gateway), Command::update(std::move(*line), cartItemId, kCartItem));
  const CommandResult result = co_await std::move(write);
  // A shortage is an expected answer and must not throw. Other failures leave as exceptions, so an
  // unsuccessful result that gets past this line can only mean `noStock`.
  if (!isStockShortage(result)) throwIfFailed(result);
  co_return result.success ? CartStockChange::applied : CartStockChange::noStock;
}

// Creates a line and returns the id the caller chose for it. A stock shortage gives nullopt, and
// other failures throw, so callers must not read nullopt as a general error.
Task<std::optional<std::string>> sendNewLine(std::shared_ptr<CommandGateway> gateway, Command command,
                                             std::string lineId) {
  auto write = sendHoldingGateway(std::move(gateway), std::move(command));
  const CommandResult result = co_await std::move(write);
  if (!isStockShortage(result)) throwIfFailed(result);
  if (!result.success) co_return std::nullopt;
  co_return lineId;
}

Task<std::string> sendCreateInstance(std::shared_ptr<CommandGateway> gateway, Command command) {
  auto write = sendHoldingGateway(std::move(gateway), std::move(command));
  const CommandResult result = co_await std::move(write);
  throwIfFailed(result);
  // The id of a new cart comes from the server, unlike line ids, which are made here. A success
  // without an id is treated as an error because the caller would have no cart to work on.
  if (!result.resultEntityId) throw std::runtime_error("createCartInstance: the server named no cart");
  co_return *result.resultEntityId;
}

Task<CartInstance> sendEnsureDefault(std::shared_ptr<CommandGateway> gateway, Command command) {
  auto write = sendHoldingGateway(std::move(gateway), std::move(command));
  const CommandResult result = co_await std::move(write);
  throwIfFailed(result);
  // The cart is built from the data in the answer, so a success without a JSON object is rejected
  // before `fromJson` sees it.
  if (!result.resultData || !result.resultData->is_object()) {
    throw std::runtime_error("ensureDefaultCartInstance: response invalid");
  }
  co_return CartInstance::fromJson(*result.resultData);
}

}  // namespace

// Common path for the named actions on a cart, including those on the cart itself such as
// "clearCart". The cart id travels as the command's entity id and not in `data`, so line actions
// must put "cartItemId" into `data` themselves.
Task<void> RemoteCartRepository::sendLineAction(std::string action, std::string cartInstanceId,
                                                std::optional<Json> data) {
  return orThrow(sendHoldingGateway(gateway_, Command::custom(std::move(action), kCart, std::move(data), std::move(cartInstanceId))));
}

Task<std::string> RemoteCartRepository::addItem(std::string cartInstanceId, std::string productId,
                                                std::int64_t quantity) {
  // The id is made before sending, so it can be both part of the payload and the result. `data`
  // holds its own copy, which is why `lineId` can be moved into the coroutine afterwards.
  std::string lineId = stamps_.newId();
  Json data{{"cartItemId", lineId}, {"productId", std::move(productId)}, {"quantity", quantity}};
  return sendAddItem(gateway_, Command::custom("addItem", kCart, std::move(data), std::move(cartInstanceId)),
                     std::move(lineId));
}

Task<std::optional<std::string>> RemoteCartRepository::findMutableItemId(std::string cartInstanceId,
                                                                         std::string productId) {
  Json params{{"cartInstanceId", std::move(cartInstanceId)}, {"productId", std::move(productId)}};
  return firstRowId(queryOn(queries_, "findMutableCartItem:cart", std::move(params)));
}

// The quantity here is the step of 1, whereas `updateItemQuantity` sends the line's new quantity
// under the same key.
Task<void> RemoteCartRepository::incrementItem(std::string cartInstanceId, std::string cartItemId) {
  return sendLineAction("incrementItemQuantity", std::move(cartInstanceId),
                        Json{{"cartItemId", std::move(cartItemId)}, {"quantity", 1}});
}

Task<void> RemoteCartRepository::updateItemQuantity(std::string cartInstanceId, std::string cartItemId,
                                                    std::int64_t quantity) {
  return sendLineAction("updateItemQuantity", std::move(cartInstanceId),
                        Json{{"cartItemId", std::move(cartItemId)}, {"quantity", quantity}});
}

Task<void> RemoteCartRepository::removeItem(std::string cartInstanceId, std::string cartItemId) {
  return sendLineAction("removeItem", std::move(cartInstanceId), Json{{"cartItemId", std::move(cartItemId)}});
}

// The "notes" key is sent even when there are no notes, so the payload states the absence openly.
// The discount type of a line is handled the same way.
Task<void> RemoteCartRepository::updateItemNotes(std::string cartInstanceId, std::string cartItemId,
                                                 std::optional<std::string> notes) {
  return sendLineAction("updateItemNotes", std::move(cartInstanceId),
                        Json{{"cartItemId", std::move(cartItemId)}, {"notes", orNull(notes)}});
}

Task<void> RemoteCartRepository::updateItemDiscount(std::string cartInstanceId, std::string cartItemId,
                                                    std::optional<std::string> discountType, double discountValue) {
  return sendLineAction(
      "updateItemDiscount", std::move(cartInstanceId),
      Json{{"cartItemId", std::move(cartItemId)}, {"discountType", orNull(discountType)}, {"discountValue", discountValue}});
}

Task<void> RemoteCartRepository::updateItemSendStrategy(std::string cartInstanceId, std::string cartItemId,
                                                        std::optional<std::string> dependsOnProductId,
                                                        SendStrategy sendStrategy) {
  Json data{{"cartItemId", std::move(cartItemId)}, {"sendStrategy", std::string(enumName(sendStrategy))}};
  // Left out of the payload when there is no product to depend on, in contrast to the notes and
  // discount type of a line, whose keys are always present.
  if (dependsOnProductId) data["dependsOnProductId"] = *dependsOnProductId;
  return sendLineAction("updateItemSendStrategy", std::move(cartInstanceId), std::move(data));
}

Task<void> RemoteCartRepository::clearCart(std::string cartInstanceId) {
  return sendLineAction("clearCart", std::move(cartInstanceId), std::nullopt);
}

// Sends the line as a created entity instead of the "addItem" action, which lets `sendNewLine`
// report a shortage as nullopt. The cart id has to be in the payload here because a create command
// is given no entity id.
Task<std::optional<std::string>> RemoteCartRepository::addItemReservingStock(std::string cartInstanceId,
                                                                             std::string productId,
                                                                             std::int64_t quantity) {
  std::string lineId = stamps_.newId();
  // The same new id goes in under both "id" and "cartItemId", and both must match the id returned
  // to the caller.
  Json data{{"id", lineId},
            {"cartItemId", lineId},
            {"cartInstanceId", std::move(cartInstanceId)},
            {"productId", std::move(productId)},
            {"quantity", quantity}};
  return sendNewLine(gateway_, Command::create(std::move(data), kCartItem), std::move(lineId));
}

namespace {

// Holds the repositories it uses: the cart repository may be replaced while a
// command is out.
Task<std::optional<std::string>> addRemoteUnit(std::shared_ptr<CartRepository> carts,
                                               std::shared_ptr<ProductRepository> products,
                                               std::string cartInstanceId, std::string productId) {
  // The unit is reserved before any line is touched. If the reservation is refused, the result is
  // nullopt and there is nothing to undo.
  auto reserve = products->reserveStock(productId, 1);
  if (!co_await std::move(reserve)) co_return std::nullopt;
  std::exception_ptr failed;
  std::string lineId;
  try {
    // An existing line that may still change takes the unit, otherwise a new line with quantity 1
    // is added. The id returned can thus be that of an older line.
    auto find = carts->findMutableItemId(cartInstanceId, productId);
    const std::optional<std::string> mutableId = co_await std::move(find);
    if (mutableId) {
      lineId = *mutableId;
      auto increment = carts->incrementItem(cartInstanceId, lineId);
      co_await std::move(increment);
    } else {
      auto add = carts->addItem(cartInstanceId, productId, 1);
      lineId = co_await std::move(add);
    }
  } catch (const OperationCancelled&) {
    // Cancellation is passed on at once and is not stored in `failed`, so it does not count as a
    // failed write and does not reach the give-back below.
    throw;
  } catch (...) {
    // C++ does not allow `co_await` inside a catch handler, so the exception is kept here and the
    // give-back runs after the handler has ended.
    failed = std::current_exception();
  }
  if (!failed) co_return lineId;
  // The reserved unit belongs to no line: it goes back before the failure
  // reaches the caller.
  try {
    auto giveBack = products->restoreStock(productId, 1);
    co_await std::move(giveBack);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // A failed give-back is logged and not thrown, so the caller still receives the error that
    // stopped the line from being written.
    logBestEffortFailure("The unit of " + productId + " could not be given back", LogLevel::error);
  }
  std::rethrow_exception(failed);
}

}  // namespace

// The proposed line id and the shown cart are not used: the line is looked up on the server, and a
// new one gets its id from `addItem`.
Task<std::optional<std::string>> RemoteCartRepository::addUnitReservingStock(std::string cartInstanceId,
                                                                             std::string productId, std::string,
                                                                             ShownCart) {
  return addRemoteUnit(held(), products_,
                       std::move(cartInstanceId), std::move(productId));
}

// The empty quantity tells `writeLineQuantity` to add one to the stored value, for example 4
// becomes 5.
Task<CartStockChange> RemoteCartRepository::incrementItemReservingStock(std::string cartInstanceId,
                                                                        std::string cartItemId) {
  return writeLineQuantity(queries_, gateway_, std::move(cartInstanceId), std::move(cartItemId), std::nullopt);
}

Task<CartStockChange> RemoteCartRepository::updateItemQuantityMovingStock(std::string cartInstanceId,
                                                                          std::string cartItemId,
                                                                          std::int64_t quantity) {
  return writeLineQuantity(queries_, gateway_, std::move(cartInstanceId), std::move(cartItemId), quantity);
}

// Deletes the line as an entity by its id alone, so the cart id is not needed. `removeItem` sends
// a named action on the cart instead.
Task<void> RemoteCartRepository::removeItemRestoringStock(std::string, std::string cartItemId) {
  return orThrow(sendHoldingGateway(gateway_, Command::delete_(std::move(cartItemId), kCartItem)));
}

Task<std::string> RemoteCartRepository::createCartInstance(std::string name, std::string userId) {
  Json data{{"userId", std::move(userId)}, {"name", std::move(name)}};
  return sendCreateInstance(gateway_, Command::custom("createCartInstance", kCart, std::move(data)));
}

namespace {

Task<NewCart> createRemoteCart(Task<std::string> creating, std::shared_ptr<PreSaleRepository> preSales) {
  NewCart cart;
  // The pre-sale is made for the cart's id, so the cart must exist first. If creating the pre-sale
  // throws, the cart made before it remains.
  cart.id = co_await std::move(creating);
  auto preSale = preSales->createPreSale(cart.id);
  cart.preSaleId = co_await std::move(preSale);
  co_return cart;
}

}  // namespace

// The audit entry is not sent with either command.
Task<NewCart> RemoteCartRepository::createCartWithPreSale(std::string name, std::string userId, CartAuditEntry) {
  return createRemoteCart(createCartInstance(std::move(name), std::move(userId)), preSales_);
}

// The `name` argument is ignored: the default cart is requested under `kDefaultCartInstanceName`
// whatever the caller passes.
Task<CartInstance> RemoteCartRepository::ensureDefaultCartInstance(std::string, std::string userId) {
  Json data{{"userId", std::move(userId)}, {"name", kDefaultCartInstanceName}};
  return sendEnsureDefault(gateway_, Command::custom("ensureDefaultCartInstance", kCart, std::move(data)));
}

Task<std::optional<CartInstance>> RemoteCartRepository::getCartInstanceById(std::string cartInstanceId) {
  return firstInstance(queryOn(queries_, "getCartInstanceById:cart", Json{{"id", std::move(cartInstanceId)}}));
}

Task<std::vector<CartInstanceWithItems>> RemoteCartRepository::getCartInstancesForUser(std::string userId) {
  return cartsOf(queryOn(queries_, "getCartInstancesForUser:cart", Json{{"userId", std::move(userId)}}));
}

Stream<std::vector<CartInstanceWithItems>> RemoteCartRepository::watchCartInstancesForUser(std::string userId) {
  // Each emission is a full list of carts converted anew, so subscribers get complete lists and
  // not single changes.
  return map(queries_->watchQuery("watchCartInstancesForUser:cart", Json{{"userId", std::move(userId)}}),
             cartsFromRows);
}

// Sends the whole instance, so a caller that wants to change one field should start from a freshly
// read row, as `markRemoteCart` does.
Task<void> RemoteCartRepository::updateCartInstance(CartInstance instance) {
  std::string id = instance.id;
  return orThrow(sendHoldingGateway(gateway_, Command::update(instance.toJson(), std::move(id), kCartInstance)));
}

Task<void> RemoteCartRepository::updateInstanceCustomer(std::string cartInstanceId,
                                                        std::optional<std::string> customerId,
                                                        std::optional<std::string> customerName) {
  // Only values that are present get a key. With neither id nor name the payload is an empty
  // object, which is what `emptyRemoteCart` sends; it is not the same as sending null.
  Json data = Json::object();
  if (customerId) data["customerId"] = *customerId;
  if (customerName) data["customerName"] = *customerName;
  return sendLineAction("updateInstanceCustomer", std::move(cartInstanceId), std::move(data));
}

Task<void> RemoteCartRepository::updateInstanceDiscount(std::string cartInstanceId,
                                                        std::optional<std::string> discountType,
                                                        double discountValue) {
  Json data = Json::object();
  // The type is left out when absent, but the value always goes along, so a reset arrives as a
  // "discountValue" of 0 without a type.
  if (discountType) data["discountType"] = *discountType;
  data["discountValue"] = discountValue;
  return sendLineAction("updateInstanceDiscount", std::move(cartInstanceId), std::move(data));
}

Task<void> RemoteCartRepository::deleteCartInstance(std::string cartInstanceId) {
  return orThrow(sendHoldingGateway(gateway_, Command::delete_(std::move(cartInstanceId), kCartInstance)));
}

}  // namespace tarvex

// ---- Several commands, in the order the till sends them ------------------------------

namespace tarvex {
namespace {

// Each holds the repositories it uses: the cart repository may be replaced
// while a command is out.

Task<void> emptyRemoteCart(std::shared_ptr<CartRepository> carts, std::string cartInstanceId) {
  // The lines go first, then the discount, then the customer. If clearing the lines fails, the
  // cart keeps its discount and customer.
  co_await carts->clearCart(cartInstanceId);
  co_await carts->updateInstanceDiscount(cartInstanceId, std::nullopt, 0);
  co_await carts->updateInstanceCustomer(cartInstanceId, std::nullopt, std::nullopt);
}

// Reads the cart, changes the active flag and writes the full row back. A cart that no longer
// exists is skipped silently, so callers can go on with their next step.
Task<void> markRemoteCart(std::shared_ptr<CartRepository> carts, std::string cartInstanceId, bool active) {
  std::optional<CartInstance> row = co_await carts->getCartInstanceById(cartInstanceId);
  if (!row) co_return;
  row->isActive = active;
  co_await carts->updateCartInstance(*row);
}

Task<void> deleteRemoteCart(std::shared_ptr<CartRepository> carts, std::string cartInstanceId,
                            std::optional<std::string> fallbackId) {
  // The fallback is activated only after the delete has succeeded, so a failed delete leaves the
  // fallback cart as it was.
  co_await carts->deleteCartInstance(cartInstanceId);
  if (fallbackId) co_await markRemoteCart(carts, *fallbackId, true);
}

Task<void> activateRemoteCart(std::shared_ptr<CartRepository> carts, std::string targetId,
                              std::optional<std::string> leftId) {
  // The cart being left is switched off first, so these writes do not make two carts active in
  // between. Going from A to B writes A as inactive, then B as active; if both are the same cart,
  // it ends active.
  if (leftId) co_await markRemoteCart(carts, *leftId, false);
  co_await markRemoteCart(carts, targetId, true);
}

Task<void> setRemoteCustomer(std::shared_ptr<CartRepository> carts, std::string cartInstanceId,
                             std::optional<std::string> customerId, std::optional<std::string> customerName,
                             std::optional<std::string> discountType, double discountValue) {
  // The discount is written before the customer, so if it fails, the customer on the cart is
  // unchanged.
  co_await carts->updateInstanceDiscount(cartInstanceId, std::move(discountType), discountValue);
  co_await carts->updateInstanceCustomer(cartInstanceId, std::move(customerId), std::move(customerName));
}

Task<DefaultCart> ensureRemoteDefault(std::shared_ptr<CartRepository> carts, std::shared_ptr<PreSaleRepository> preSales,
                                      std::string userId) {
  DefaultCart made;
  made.instance = co_await carts->ensureDefaultCartInstance(kDefaultCartInstanceName, userId);
  // An existing pre-sale is reused and one is created only when the lookup finds none, so a
  // repeated call returns the pre-sale it finds instead of adding another.
  const std::optional<PreSale> preSale = co_await preSales->getByCartInstanceId(made.instance.id);
  if (preSale) {
    made.preSaleId = preSale->id;
  } else {
    made.preSaleId = co_await preSales->createPreSale(made.instance.id);
  }
  co_return made;
}

}  // namespace

// Gives the coroutines a repository they own, built on the same collaborators, so they do not
// depend on `this` staying alive. A field added to the class reaches them only if it is passed on
// here.
std::shared_ptr<CartRepository> RemoteCartRepository::held() const {
  return std::make_shared<RemoteCartRepository>(queries_, gateway_, products_, preSales_, stamps_);
}

Task<void> RemoteCartRepository::emptyCart(std::string cartInstanceId, CartAuditEntry) {
  return emptyRemoteCart(held(), std::move(cartInstanceId));
}

Task<void> RemoteCartRepository::deleteCart(std::string cartInstanceId, std::optional<std::string> fallbackId,
                                            CartAuditEntry) {
  return deleteRemoteCart(held(), std::move(cartInstanceId), std::move(fallbackId));
}

Task<void> RemoteCartRepository::setActiveCart(std::string targetId, std::optional<std::string> leftId) {
  return activateRemoteCart(held(), std::move(targetId), std::move(leftId));
}

Task<void> RemoteCartRepository::setCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                                             std::optional<std::string> customerName,
                                             std::optional<std::string> discountType, double discountValue) {
  return setRemoteCustomer(held(), std::move(cartInstanceId), std::move(customerId), std::move(customerName),
                           std::move(discountType), discountValue);
}

// `preSales_` is passed separately because the coroutine sees the held repository only as a
// `CartRepository`.
Task<DefaultCart> RemoteCartRepository::ensureDefaultCartWithPreSale(std::string userId) {
  return ensureRemoteDefault(held(), preSales_, std::move(userId));
}

}  // namespace tarvex
