// SPDX-License-Identifier: MIT
#include "repositories/comandas/remote_comandas_repository.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "data/enums/enum_support.h"
#include "repositories/users/user_sync_json.h"

namespace tarvex {
namespace {

// Turns kitchen-order calls into commands and queries for a sync server, and its JSON answers into
// typed values. A write builds a Json payload and sends it as a custom "comanda" command; a helper
// then waits for the result and shapes what the caller gets. A read names a query and converts its
// rows. Moving or cancelling an order takes several requests in sequence: the change itself, an
// item query, then one release command per item. The helper coroutines own their arguments, and
// statuses travel as the enum name given here.
std::string statusName(ComandaStatus status) { return std::string(enumName(status)); }

// Expects a row of the form {"comanda": ..., "items": [{"item": ..., "product": ...}]}. A missing
// "comanda", "items" or "item" key makes at() throw, so a malformed row is an error and not an
// empty order.
ComandaWithItems withItemsFromRow(const Json& row) {
  ComandaWithItems entry{Comanda::fromJson(row.at("comanda")), {}};
  for (const Json& line : row.at("items")) {
    const auto product = line.find("product");
    if (product == line.end() || product->is_null()) continue;  // as the local listing: a gone product's line is left out
    entry.items.emplace_back(ComandaItem::fromJson(line.at("item")), Product::fromJson(*product));
  }
  return entry;
}

std::vector<ComandaWithItems> withItemsFromRows(const QueryRows& rows) { return rowsReadWith(rows, withItemsFromRow); }

// The entry's user is read as the server sends users: without a password.
std::vector<ComandaHistoryEntry> historyFromRows(const QueryRows& rows) {
  std::vector<ComandaHistoryEntry> entries;
  entries.reserve(rows.size());
  for (const Json& row : rows) {
    const auto user = row.find("user");
    // Without a user object there is nothing to read separately, so the row goes to the entry's
    // own parser whole.
    if (user == row.end() || !user->is_object()) {
      entries.push_back(ComandaHistoryEntry::fromJson(row));
      continue;
    }
    // The row is const, so a copy is made to drop "user" before parsing. The entry's parser then
    // never sees the server's form of a user, and userFromSyncJson fills the field afterwards.
    Json withoutUser = row;
    withoutUser.erase("user");
    ComandaHistoryEntry entry = ComandaHistoryEntry::fromJson(withoutUser);
    entry.user = userFromSyncJson(*user);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Lower priority comes first, and among equals the newest. Orders with (priority, time) of (1,
// 10:00), (0, 09:00) and (0, 09:30) come out as 09:30, 09:00, 10:00. The stable sort keeps the
// incoming order when both values match.
void sortInQueueOrder(std::vector<Comanda>& comandas) {
  std::stable_sort(comandas.begin(), comandas.end(), [](const Comanda& a, const Comanda& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.createdAt > b.createdAt;
  });
}

// The coroutines below hold what they use: the repository may be replaced
// while a command or query is out.

Task<std::optional<std::string>> changedItemId(Task<CommandResult> pending) {
  // The whole result is kept because the item id is read from it; the failure check must come
  // first, so that a refused command raises its error and does not look like a missing id.
  const CommandResult result = co_await std::move(pending);
  throwIfFailed(result);
  co_return result.resultEntityId;
}

Task<std::vector<Comanda>> noneReleased(Task<CommandResult> pending) {
  // The command is still awaited although its answer is not used: a refusal has to reach the
  // caller.
  auto sent = orThrow(std::move(pending));
  co_await std::move(sent);
  co_return std::vector<Comanda>{};
}

Task<std::vector<ComandaPriorityChange>> listedPositions(Task<CommandResult> pending,
                                                         std::vector<std::string> orderedIds) {
  // Positions are built only once the command has succeeded, so a refused reorder raises its error
  // and returns no list.
  auto sent = orThrow(std::move(pending));
  co_await std::move(sent);
  std::vector<ComandaPriorityChange> positions;
  positions.reserve(orderedIds.size());
  for (std::size_t i = 0; i < orderedIds.size(); ++i) {
    // The position is the index in the requested list: the ids c, a, b give (c, 0), (a, 1), (b,
    // 2). The ids can be moved out because the coroutine owns the vector.
    positions.push_back({std::move(orderedIds[i]), static_cast<std::int64_t>(i)});
  }
  co_return positions;
}

Task<std::vector<Comanda>> inQueueOrder(Task<std::vector<Comanda>> listing) {
  std::vector<Comanda> comandas = co_await std::move(listing);
  sortInQueueOrder(comandas);
  co_return comandas;
}


// Answers 0 when no row comes back or when "count" is missing or not a number, so 0 can also mean
// an answer that could not be read. Errors raised by the query itself still pass through.
Task<int> countOf(std::shared_ptr<RemoteQueryManager> queries, std::string workingTurnId) {
  auto pending = queries->queryOnce("getPendingComandasCountByWorkingTurn:comanda",
                                    Json{{"workingTurnId", std::move(workingTurnId)}});
  const QueryRows rows = co_await std::move(pending);
  if (rows.empty()) co_return 0;
  const auto count = rows.front().find("count");
  if (count == rows.front().end() || !count->is_number()) co_return 0;
  co_return count->get<int>();
}

}  // namespace

// The order id goes out as an argument of the command, apart from the payload in `data`.
Task<void> RemoteComandasRepository::sendAction(std::string action, std::string comandaId, Json data) {
  return orThrow(send(Command::custom(std::move(action), "comanda", std::move(data), std::move(comandaId))));
}

Task<std::string> RemoteComandasRepository::createComanda(std::string areaId,
                                                          std::optional<std::string> dependsOnProductId,
                                                          std::vector<ComandaItemInput> items, std::string preSaleId,
                                                          ComandaStatus status, std::string workingTurnId) {
  Json lines = Json::array();
  for (ComandaItemInput& item : items) {
    Json line{{"productId", std::move(item.productId)}, {"quantity", item.quantity}};
    // Optional fields are left out when they have no value. An item of product p1 with 2 units and
    // no notes or cart line becomes {"productId": "p1", "quantity": 2}.
    if (item.notes) line["notes"] = std::move(*item.notes);
    if (item.cartItemId) line["cartItemId"] = std::move(*item.cartItemId);
    lines.push_back(std::move(line));
  }
  Json data{{"areaId", std::move(areaId)},
            {"preSaleId", std::move(preSaleId)},
            {"workingTurnId", std::move(workingTurnId)},
            {"items", std::move(lines)},
            {"status", statusName(status)}};
  if (dependsOnProductId) data["dependsOnProductId"] = std::move(*dependsOnProductId);
  // Sent without an order id, as the order does not exist yet; the new id comes from the command's
  // answer.
  return createdIdOrThrow(send(Command::custom("createComanda", "comanda", std::move(data))));
}

Task<void> RemoteComandasRepository::updateComandaStatus(std::string comandaId, ComandaStatus status) {
  return sendAction("updateComandaStatus", std::move(comandaId), Json{{"status", statusName(status)}, {"force", false}});
}

Task<void> RemoteComandasRepository::cancelComanda(std::string comandaId, std::string reason) {
  return sendAction("cancelComanda", std::move(comandaId), Json{{"reason", std::move(reason)}, {"force", false}});
}

Task<void> RemoteComandasRepository::updateComandaSendStrategy(std::string comandaId, ComandaStatus status,
                                                               std::optional<std::string> dependsOnProductId) {
  // The dependency key stays in the payload even without a value, whereas createComanda leaves it
  // out.
  return sendAction("updateComandaSendStrategy", std::move(comandaId),
                    Json{{"status", statusName(status)}, {"dependsOnProductId", orNull(dependsOnProductId)}});
}

Task<std::optional<std::string>> RemoteComandasRepository::updateComandaItemNotes(
    std::optional<std::string> cartItemId, std::string comandaId, std::optional<std::string> notes,
    std::string productId) {
  // The order id is part of the payload here and not a separate argument, so this write does not
  // use sendAction. The "notes" and "cartItemId" keys are present even when they have no value.
  Json data{{"comandaId", std::move(comandaId)},
            {"productId", std::move(productId)},
            {"notes", orNull(notes)},
            {"cartItemId", orNull(cartItemId)}};
  return changedItemId(send(Command::custom("updateComandaItemNotes", "comanda", std::move(data))));
}

Task<std::vector<Comanda>> RemoteComandasRepository::releaseBlockedComandas(std::string preSaleId,
                                                                            std::string productId) {
  // The product is the one the waiting orders depend on, hence the key that differs from the
  // parameter name.
  Json data{{"preSaleId", std::move(preSaleId)}, {"dependsOnProductId", std::move(productId)}};
  return noneReleased(send(Command::custom("releaseBlockedComandas", "comanda", std::move(data))));
}

Task<std::vector<ComandaPriorityChange>> RemoteComandasRepository::reorderComandasInArea(
    std::string areaId, std::vector<std::string> orderedIds) {
  // orderedIds is copied into the payload in a statement of its own, before the next one moves it
  // into listedPositions. Merging the two could send an emptied list.
  Json data{{"areaId", std::move(areaId)}, {"orderedComandaIds", orderedIds}};
  return listedPositions(send(Command::custom("reorderComandasInArea", "comanda", std::move(data))),
                         std::move(orderedIds));
}

// The qualified name is required: a plain getAll() would call this method again without end.
Task<std::vector<Comanda>> RemoteComandasRepository::getAll() { return inQueueOrder(BaseRemoteRepository::getAll()); }

Task<std::vector<ComandaItem>> RemoteComandasRepository::getComandaItems(std::string comandaId) {
  return queryRemoteRows<ComandaItem>(queries(), "getComandaItems:comanda",
                                      Json{{"comandaId", std::move(comandaId)}});
}

Task<std::vector<Comanda>> RemoteComandasRepository::getComandasByPreSaleId(std::string preSaleId) {
  return queryRows("getComandasByPreSaleId:comanda", Json{{"preSaleId", std::move(preSaleId)}});
}

Task<std::vector<Comanda>> RemoteComandasRepository::getComandasByPreSaleAndCartItem(std::string preSaleId,
                                                                                     std::string cartItemId,
                                                                                     std::string productId,
                                                                                     bool includeLegacy) {
  return queryRows("getComandasByPreSaleAndCartItem:comanda", Json{{"preSaleId", std::move(preSaleId)},
                                                                   {"cartItemId", std::move(cartItemId)},
                                                                   {"productId", std::move(productId)},
                                                                   {"includeLegacy", includeLegacy}});
}

Task<int> RemoteComandasRepository::getPendingComandasCountByWorkingTurn(std::string workingTurnId) {
  // The free coroutine receives the query manager as a shared pointer, so the count does not need
  // this object while it waits.
  return countOf(queries(), std::move(workingTurnId));
}

Stream<std::vector<Comanda>> RemoteComandasRepository::watchActiveComandasByAreas(std::vector<std::string> areaIds) {
  return watchRows("watchActiveComandasByAreas:comanda", Json{{"areaIds", std::move(areaIds)}});
}

Stream<std::vector<ComandaWithItems>> RemoteComandasRepository::watchComandasWithItemsByAreas(
    std::vector<std::string> areaIds, std::optional<ComandaStatus> status, std::optional<std::string> workingTurnId) {
  // "workingTurnId" is always a key of the query, while "status" is added only when a filter is
  // given.
  Json params{{"areaIds", std::move(areaIds)}, {"workingTurnId", orNull(workingTurnId)}};
  if (status) params["status"] = statusName(*status);
  return map(queries()->watchQuery("watchComandasWithItemsByAreas:comanda", std::move(params)), withItemsFromRows);
}

Stream<std::vector<ComandaWithItems>> RemoteComandasRepository::watchComandasWithItemsByPreSale(std::string preSaleId) {
  return map(queries()->watchQuery("watchComandasWithItemsByPreSale:comanda", Json{{"preSaleId", std::move(preSaleId)}}),
             withItemsFromRows);
}

Stream<std::vector<ComandaHistoryEntry>> RemoteComandasRepository::watchComandasHistory(
    std::optional<std::string> areaId, std::optional<DateTime> endTime, std::optional<DateTime> startTime,
    std::optional<ComandaStatus> status) {
  // Starts as an explicit object because a default Json is null; with no filter set the query
  // still gets {}.
  Json params = Json::object();
  // The server's keys are "startDate" and "endDate", unlike the parameter names, and the times are
  // sent as ISO 8601 text.
  if (startTime) params["startDate"] = startTime->toIso8601();
  if (endTime) params["endDate"] = endTime->toIso8601();
  if (areaId) params["areaId"] = std::move(*areaId);
  if (status) params["status"] = statusName(*status);
  return map(queries()->watchQuery("watchComandasHistory:comanda", std::move(params)), historyFromRows);
}

}  // namespace tarvex

namespace tarvex {
namespace {

// The same rule as comandaMoveReleases in the local repository. The two must change together, or a
// move would free waiting orders in one mode and not in the other.
bool remoteMoveReleases(ComandaStatus status) {
  return status == ComandaStatus::listo || status == ComandaStatus::entregado;
}

// The orders of the pre-sale that waited for one of the order's products.
// Holds the repository it uses: this one may be replaced while a command is out.
Task<std::vector<Comanda>> releaseRemoteDependents(std::shared_ptr<ComandasRepository> comandas, Comanda comanda) {
  const std::vector<ComandaItem> items = co_await comandas->getComandaItems(comanda.id);
  // With the remote repository passed in below, every release call gives back an empty list, so
  // this stays empty too. The commands sent in the loop are what matters, one for each item and
  // each awaited before the next.
  std::vector<Comanda> released;
  for (const ComandaItem& item : items) {
    // An order an earlier item released is "pendiente" now: it cannot come twice.
    std::vector<Comanda> freed = co_await comandas->releaseBlockedComandas(comanda.preSaleId, item.productId);
    for (Comanda& order : freed) released.push_back(std::move(order));
  }
  co_return released;
}

Task<std::vector<Comanda>> moveRemoteComanda(std::shared_ptr<ComandasRepository> comandas, Comanda comanda,
                                             ComandaStatus status) {
  // Must succeed before any release is sent: a refused status throws here and no waiting order is
  // freed. If a later request fails, the error reaches the caller while the status change and
  // earlier releases stand, as nothing here takes them back.
  co_await comandas->updateComandaStatus(comanda.id, status);
  if (!remoteMoveReleases(status)) co_return std::vector<Comanda>{};
  co_return co_await releaseRemoteDependents(comandas, std::move(comanda));
}

Task<std::vector<Comanda>> cancelRemoteComanda(std::shared_ptr<ComandasRepository> comandas, Comanda comanda,
                                               std::string reason) {
  // No status test follows, unlike in moveRemoteComanda: each accepted cancellation goes on to the
  // release.
  co_await comandas->cancelComanda(comanda.id, std::move(reason));
  co_return co_await releaseRemoteDependents(comandas, std::move(comanda));
}

}  // namespace

Task<std::vector<Comanda>> RemoteComandasRepository::moveComanda(Comanda comanda, ComandaStatus status) {
  // A second repository built from the same parts is owned by the coroutine. It keeps the several
  // requests going even if this object is destroyed between them, which capturing `this` would
  // not.
  return moveRemoteComanda(std::make_shared<RemoteComandasRepository>(parts()), std::move(comanda), status);
}

Task<std::vector<Comanda>> RemoteComandasRepository::cancelComandaReleasing(Comanda comanda, std::string reason) {
  return cancelRemoteComanda(std::make_shared<RemoteComandasRepository>(parts()), std::move(comanda),
                             std::move(reason));
}

}  // namespace tarvex
