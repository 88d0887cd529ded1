// SPDX-License-Identifier: MIT
#include "repositories/purchases/remote_purchase_repository.h"

#include <stdexcept>

#include "repositories/frame/remote_query_rows.h"

namespace tarvex {
namespace {

// Turns purchase calls into server commands and queries. Recording and editing build a JSON body,
// with itemsJson giving both the same line format, and send it as a custom command; a helper then
// awaits the result and turns a failure into an exception. Reads send a named query and convert
// its rows. In an item line an unset ingredientId or productId is left out rather than sent as
// null.
Json itemsJson(const std::vector<PurchaseItemInput>& items) {
  Json lines = Json::array();
  for (const PurchaseItemInput& item : items) {
    Json line = Json::object();
    if (item.ingredientId) line["ingredientId"] = *item.ingredientId;
    if (item.productId) line["productId"] = *item.productId;
    line["quantity"] = item.quantity;
    line["unitaryPriceBuy"] = item.unitaryPriceBuy;
    lines.push_back(std::move(line));
  }
  return lines;
}

// Coroutines over the command's pending result alone: the repository may go
// while the command is out.
Task<void> updated(Task<CommandResult> pending) {
  // Awaiting the checked task is what raises a failed command's error; the result itself is
  // dropped, as an edit has no value to answer.
  auto checked = orThrow(std::move(pending));
  co_await std::move(checked);
}

// Takes the query manager by value, so the coroutine's frame shares ownership of it until the
// answer is in. No rows means no such purchase; otherwise only the first row is read.
Task<std::optional<PurchaseWithItems>> readPurchaseWithItems(std::shared_ptr<RemoteQueryManager> queries,
                                                             std::string id) {
  auto pending = queries->queryOnce("getPurchaseWithItems:purchase", Json{{"id", std::move(id)}});
  const QueryRows rows = co_await std::move(pending);
  if (rows.empty()) co_return std::nullopt;
  const Json& row = rows.front();
  PurchaseWithItems found{.purchase = Purchase::fromJson(row), .items = {}};
  // A missing "items", or one that is not an array, leaves the purchase with no lines instead of
  // failing the read.
  if (const auto items = row.find("items"); items != row.end() && items->is_array()) {
    found.items = rowsFromQuery<PurchaseItem>(items->get<QueryRows>());
  }
  co_return found;
}

}  // namespace

Task<std::string> RemotePurchaseRepository::createPurchase(std::vector<PurchaseItemInput> items,
                                                           std::optional<std::string> notes, std::string userId,
                                                           std::optional<std::string> workingTurnId) {
  Json data = Json::object();
  data["userId"] = std::move(userId);
  // An unset turn or note leaves its key out of the body, so the server sees no key rather than
  // null.
  if (workingTurnId) data["workingTurnId"] = *workingTurnId;
  if (notes) data["notes"] = *notes;
  data["items"] = itemsJson(items);
  return createdIdOrThrow(send(Command::custom("createPurchase", entityType(), std::move(data))));
}

Task<void> RemotePurchaseRepository::updatePurchase(std::string id, std::vector<PurchaseItemInput> items,
                                                    std::optional<std::string> notes, std::string reason) {
  Json data = Json::object();
  data["id"] = std::move(id);
  if (notes) data["notes"] = *notes;
  data[std::string(kAuditReasonKey)] = std::move(reason);
  data["items"] = itemsJson(items);
  return updated(send(Command::custom("updatePurchase", entityType(), std::move(data))));
}

Task<std::optional<PurchaseWithItems>> RemotePurchaseRepository::getPurchaseWithItems(std::string id) {
  return readPurchaseWithItems(queries(), std::move(id));
}

Stream<std::vector<Purchase>> RemotePurchaseRepository::watchAllPurchases(PurchaseFilter filter) {
  Json params = Json::object();
  putDateParam(params, "startDate", filter.startDate);
  putDateParam(params, "endDate", filter.endDate);
  if (filter.userId) params["userId"] = *filter.userId;
  // This key is sent even without a search: "" goes out as null, "milk" as "milk", while an unset
  // userId drops its key. Both branches are wrapped in Json because nullptr and a string share no
  // common type.
  params["searchQuery"] = filter.searchQuery.empty() ? Json(nullptr) : Json(filter.searchQuery);
  return watchRows("watchAllPurchases:purchase", std::move(params));
}

}  // namespace tarvex
