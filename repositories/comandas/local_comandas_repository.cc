// SPDX-License-Identifier: MIT
#include "repositories/comandas/local_comandas_repository.h"

#include <exception>
#include <utility>

#include "data/daos/pre_sales_dao.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {

namespace {

// Answers kitchen-order reads and the two plain status calls straight from the DAO, and runs the
// other writes through commitLocalWrite with two callbacks: one changes rows through a
// DatabaseSession, the other turns the job's result into the StoredChanges to hand over. Moves and
// cancellations share commitMove, which also frees the orders waiting on the moved one. A status
// move frees them only for listo or entregado, which this predicate tests; a cancellation does so
// without a test. The coroutines capture their arguments by value and touch no member after their
// first co_await.
bool comandaMoveReleases(ComandaStatus status) {
  return status == ComandaStatus::listo || status == ComandaStatus::entregado;
}

// A new order as its job stored it, with the pre-sale it belongs to.
struct NewComanda {
  std::string id;
  // Empty when the order could not be read back by its id; the hand-over is then empty as well.
  std::optional<Comanda> order;
  std::vector<ComandaItem> items;
  std::optional<PreSale> preSale;
};

// What a status change or cancellation wrote in its job: the orders it
// released, or why their release failed (the change itself stays).
struct ComandaMove {
  std::vector<Comanda> released;
  // Null when the release worked or was not tried. The exception travels as a value so that the
  // job still ends normally and keeps the status change.
  std::exception_ptr releaseFailed;
};

// Catches everything on purpose: an exception leaving the job callback would make the whole write
// fail, not only the release. When the release throws, the assignment to released never happens
// and the list stays empty.
ComandaMove releaseDependentsOn(DatabaseSession& session, const std::string& preSaleId, const std::string& comandaId) {
  ComandaMove moved;
  try {
    moved.released = ComandasDao::releaseBlockedByComandaOn(session, preSaleId, comandaId);
  } catch (...) {
    moved.releaseFailed = std::current_exception();
  }
  return moved;
}

// The orders a write released, each now "pendiente".
StoredChanges storedReleased(const std::vector<Comanda>& released) {
  StoredChanges stored;
  // Keeps the order of the input, one row per order; an empty list gives an empty hand-over.
  for (const Comanda& order : released) stored.push_back(stored_rows::comandaStatus(order.id, ComandaStatus::pendiente));
  return stored;
}

// The item whose notes changed, with the units it holds.
struct NotedItem {
  std::optional<std::string> id;
  // Stays 0 when no item of the order has the returned id.
  std::int64_t quantity = 0;
};

}  // namespace

Task<std::string> LocalComandasRepository::createComanda(std::string areaId,
                                                         std::optional<std::string> dependsOnProductId,
                                                         std::vector<ComandaItemInput> items, std::string preSaleId,
                                                         ComandaStatus status, std::string workingTurnId) {
  // This copy lives in the coroutine frame, so the interceptor outlasts the wait even if the
  // repository is destroyed meanwhile. The other coroutines here do the same.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<NewComanda>(
      interceptor, dao_->attachedDatabase(),
      [areaId, dependsOnProductId, items = std::move(items), preSaleId, status,
       workingTurnId](DatabaseSession& session) {
        NewComanda made;
        made.id = ComandasDao::createComandaOn(session, areaId, items, preSaleId, status, workingTurnId,
                                               {.dependsOnProductId = dependsOnProductId});
        // Reads the order and its items back in the same session, so the hand-over describes the
        // rows as stored and not the arguments of the call.
        made.order = ComandasDao::getComandaByIdOn(session, made.id);
        made.items = ComandasDao::getComandaItemsOn(session, made.id);
        made.preSale = PreSalesDao::selectPreSaleOn(session, preSaleId);
        return made;
      },
      [](const NewComanda& made) {
        // The new order with its items, then the pre-sale it belongs to.
        StoredChanges stored;
        // Without the order nothing is handed over, not even the pre-sale, yet the caller still
        // receives the id. A missing pre-sale only shortens the hand-over by its own row.
        if (!made.order) return stored;
        stored = stored_rows::newComanda(*made.order, made.items);
        if (made.preSale) stored.push_back(stored_rows::newPreSale(*made.preSale));
        return stored;
      },
      "Kitchen order create");
  const NewComanda made = co_await std::move(writing);
  co_return made.id;
}

// Reports no released orders; a caller that needs them uses moveComanda. The same holds for
// cancelComanda and cancelComandaReleasing.
Task<void> LocalComandasRepository::updateComandaStatus(std::string comandaId, ComandaStatus status) {
  return dao_->updateComandaStatus(std::move(comandaId), status, /*force=*/false);
}

Task<void> LocalComandasRepository::cancelComanda(std::string comandaId, std::string reason) {
  return dao_->cancelComanda(std::move(comandaId), std::move(reason), /*force=*/false);
}

Task<std::vector<Comanda>> LocalComandasRepository::moveComanda(Comanda comanda, ComandaStatus status) {
  // comanda is copied and not moved, because the lambda and the stored_rows call read comanda.id
  // in the same argument list. Their evaluation order is unspecified, so a move could leave them
  // an empty id.
  return commitMove(
      comanda,
      [id = comanda.id, status](DatabaseSession& session) {
        // The status is written first and the release runs after it in the same session. The
        // returned flag asks for that release: true for listo, false for pendiente, where the
        // caller gets an empty list although the status change is still handed over.
        ComandasDao::updateComandaStatusOn(session, id, status);
        return comandaMoveReleases(status);
      },
      stored_rows::comandaStatus(comanda.id, status),
      "Kitchen order status");
}

Task<std::vector<Comanda>> LocalComandasRepository::cancelComandaReleasing(Comanda comanda, std::string reason) {
  return commitMove(
      comanda,
      [id = comanda.id, reason](DatabaseSession& session) {
        ComandasDao::cancelComandaOn(session, id, reason);
        // A cancelled order will never be finished, so the orders waiting on it are released
        // whatever status it had before.
        return true;
      },
      stored_rows::cancelledComanda(comanda.id, reason),
      "Kitchen order cancel");
}

Task<std::vector<Comanda>> LocalComandasRepository::commitMove(Comanda comanda,
                                                               std::function<bool(DatabaseSession&)> change,
                                                               StoredChange moved, std::string what) {
  // A failed release keeps the change and reaches the caller; nothing is
  // handed over then.
  std::shared_ptr<SyncInterceptor> handOvers = interceptor_;
  // Two names are used twice here. In the first callback `change` is the write to run, in the
  // second it is the stored row for that write; the second callback's `moved` is the job's result,
  // not the parameter.
  auto writing = commitLocalWrite<ComandaMove>(
      handOvers, dao_->attachedDatabase(),
      [id = comanda.id, preSaleId = comanda.preSaleId, change = std::move(change)](DatabaseSession& session) {
        if (!change(session)) return ComandaMove{};
        return releaseDependentsOn(session, preSaleId, id);
      },
      [change = std::move(moved)](const ComandaMove& moved) {
        if (moved.releaseFailed) return StoredChanges{};
        // The moved order comes first, then those it freed. If A goes to listo and frees B and C,
        // the hand-over is A listo, B pendiente, C pendiente, while the caller gets only B and C.
        StoredChanges stored{change};
        append(stored, storedReleased(moved.released));
        return stored;
      },
      std::move(what));
  ComandaMove done = co_await std::move(writing);
  // Rethrown only after the job has ended, so the error reaches the caller without undoing the
  // status change.
  if (done.releaseFailed) std::rethrow_exception(done.releaseFailed);
  // The explicit move is needed: a member of a local is not moved implicitly by co_return and
  // would be copied.
  co_return std::move(done.released);
}

Task<void> LocalComandasRepository::updateComandaSendStrategy(std::string comandaId, ComandaStatus status,
                                                              std::optional<std::string> dependsOnProductId) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [comandaId, status, dependsOnProductId](DatabaseSession& session) {
        ComandasDao::updateComandaSendStrategyOn(session, comandaId, status, dependsOnProductId);
        // The job has no result to report; this value is a placeholder that the hand-over callback
        // ignores.
        return true;
      },
      [comandaId, status, dependsOnProductId](const bool&) {
        return StoredChanges{stored_rows::comandaStatus(comandaId, status, dependsOnProductId, true)};
      },
      "Kitchen order send strategy");
  co_await std::move(writing);
}

Task<std::optional<std::string>> LocalComandasRepository::updateComandaItemNotes(
    std::optional<std::string> cartItemId, std::string comandaId, std::optional<std::string> notes,
    std::string productId) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<NotedItem>(
      interceptor, dao_->attachedDatabase(),
      [comandaId, productId, notes, cartItemId](DatabaseSession& session) {
        NotedItem noted{.id = ComandasDao::updateComandaItemNotesOn(session, comandaId, productId, notes, cartItemId)};
        // The update gives back only an id, so the items are read again to find the quantity for
        // the hand-over. If the id is i2 and the items are i1 with 1 unit and i2 with 3, quantity
        // becomes 3.
        for (const ComandaItem& item : ComandasDao::getComandaItemsOn(session, comandaId)) {
          if (noted.id && item.id == *noted.id) noted.quantity = item.quantity;
        }
        return noted;
      },
      [comandaId, productId, notes, cartItemId](const NotedItem& noted) {
        // Handed over even when no item id came back; the row then carries an empty id and
        // quantity 0.
        return StoredChanges{stored_rows::comandaLine(comandaId, noted.id, productId, noted.quantity, notes, cartItemId)};
      },
      "Kitchen order notes");
  const NotedItem noted = co_await std::move(writing);
  co_return noted.id;
}

Task<std::vector<Comanda>> LocalComandasRepository::releaseBlockedComandas(std::string preSaleId,
                                                                           std::string productId) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // The job's result is the released list itself, so storedReleased fits directly as the hand-over
  // callback.
  auto writing = commitLocalWrite<std::vector<Comanda>>(
      interceptor, dao_->attachedDatabase(),
      [preSaleId, productId](DatabaseSession& session) {
        return ComandasDao::releaseBlockedComandasOn(session, preSaleId, productId);
      },
      &storedReleased,
      "Released kitchen order");
  co_return co_await std::move(writing);
}

Task<std::vector<ComandaPriorityChange>> LocalComandasRepository::reorderComandasInArea(
    std::string areaId, std::vector<std::string> orderedIds) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::vector<ComandaPriorityChange>>(
      interceptor, dao_->attachedDatabase(),
      [areaId, orderedIds = std::move(orderedIds)](DatabaseSession& session) {
        return ComandasDao::reorderComandasInAreaOn(session, areaId, orderedIds);
      },
      [](const std::vector<ComandaPriorityChange>& changed) {
        StoredChanges stored;
        // One priority row for each change the DAO reports, so an empty report hands over nothing.
        // The same list goes back to the caller.
        for (const ComandaPriorityChange& change : changed) {
          stored.push_back(stored_rows::comandaPriority(change.id, change.priority));
        }
        return stored;
      },
      "Kitchen order priority");
  co_return co_await std::move(writing);
}

Task<std::optional<Comanda>> LocalComandasRepository::getById(std::string comandaId) {
  return dao_->getComandaById(std::move(comandaId));
}

Task<std::vector<Comanda>> LocalComandasRepository::getAll() { return dao_->getAllComandas(); }

Task<std::vector<ComandaItem>> LocalComandasRepository::getComandaItems(std::string comandaId) {
  return dao_->getComandaItems(std::move(comandaId));
}

Task<std::vector<Comanda>> LocalComandasRepository::getComandasByPreSaleId(std::string preSaleId) {
  return dao_->getComandasByPreSaleId(std::move(preSaleId));
}

Task<std::vector<Comanda>> LocalComandasRepository::getComandasByPreSaleAndCartItem(std::string preSaleId,
                                                                                    std::string cartItemId,
                                                                                    std::string productId,
                                                                                    bool includeLegacy) {
  return dao_->getComandasByPreSaleAndCartItem(std::move(preSaleId), std::move(cartItemId), std::move(productId),
                                               includeLegacy);
}

Task<int> LocalComandasRepository::getPendingComandasCountByWorkingTurn(std::string workingTurnId) {
  return dao_->getPendingComandasCountByWorkingTurn(std::move(workingTurnId));
}

Stream<std::vector<Comanda>> LocalComandasRepository::watchActiveComandasByAreas(std::vector<std::string> areaIds) {
  return dao_->watchActiveComandasByAreas(std::move(areaIds));
}

Stream<std::vector<ComandaWithItems>> LocalComandasRepository::watchComandasWithItemsByAreas(
    std::vector<std::string> areaIds, std::optional<ComandaStatus> status, std::optional<std::string> workingTurnId) {
  return dao_->watchComandasWithItemsByAreas(std::move(areaIds), status, std::move(workingTurnId));
}

Stream<std::vector<ComandaWithItems>> LocalComandasRepository::watchComandasWithItemsByPreSale(
    std::string preSaleId) {
  return dao_->watchComandasWithItemsByPreSale(std::move(preSaleId));
}

Stream<std::vector<ComandaHistoryEntry>> LocalComandasRepository::watchComandasHistory(
    std::optional<std::string> areaId, std::optional<DateTime> endTime, std::optional<DateTime> startTime,
    std::optional<ComandaStatus> status) {
  // Designated initializers must follow the declaration order of the struct, so these cannot be
  // rearranged freely. The names also keep the two times apart, which share one type.
  return dao_->watchComandasHistory(
      {.areaId = std::move(areaId), .endDate = endTime, .startDate = startTime, .status = status});
}

}  // namespace tarvex
