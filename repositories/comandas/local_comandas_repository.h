// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "data/daos/comandas_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/comandas/comandas_repository.h"

namespace tarvex {

/// @brief The kitchen orders on this device's own database (local and server
/// mode). Every status change is checked, never forced; each write and its
/// hand-over are one job (commitLocalWrite).
class LocalComandasRepository final : public ComandasRepository {
 public:
  // Declares a repository that answers kitchen-order calls from a DAO and pairs its writes with a
  // SyncInterceptor. Reads and the two plain status calls forward to the DAO; the remaining writes
  // run as jobs on the DAO's attached database and build the changes to hand over. Moving and
  // cancelling with release both pass through the private commitMove, so a change to how waiting
  // orders are freed belongs there.
  LocalComandasRepository(std::shared_ptr<ComandasDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::string> createComanda(std::string areaId, std::optional<std::string> dependsOnProductId,
                                  std::vector<ComandaItemInput> items, std::string preSaleId, ComandaStatus status,
                                  std::string workingTurnId) override;
  Task<void> updateComandaStatus(std::string comandaId, ComandaStatus status) override;
  Task<void> cancelComanda(std::string comandaId, std::string reason) override;
  // Gives back the orders freed by the move, an empty list for a status other than listo or
  // entregado. It also throws when only the release failed, so an exception does not prove that
  // the status is unchanged.
  Task<std::vector<Comanda>> moveComanda(Comanda comanda, ComandaStatus status) override;
  // Releases waiting orders without looking at a status, and fails in the same way as moveComanda:
  // the cancellation may already be stored.
  Task<std::vector<Comanda>> cancelComandaReleasing(Comanda comanda, std::string reason) override;
  Task<void> updateComandaSendStrategy(std::string comandaId, ComandaStatus status,
                                       std::optional<std::string> dependsOnProductId) override;
  // The result is the id the DAO names for the noted item, and can be empty.
  Task<std::optional<std::string>> updateComandaItemNotes(std::optional<std::string> cartItemId,
                                                          std::string comandaId, std::optional<std::string> notes,
                                                          std::string productId) override;
  Task<std::vector<Comanda>> releaseBlockedComandas(std::string preSaleId, std::string productId) override;
  Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string areaId,
                                                                 std::vector<std::string> orderedIds) override;

  Task<std::optional<Comanda>> getById(std::string comandaId) override;
  Task<std::vector<Comanda>> getAll() override;
  Task<std::vector<ComandaItem>> getComandaItems(std::string comandaId) override;
  Task<std::vector<Comanda>> getComandasByPreSaleId(std::string preSaleId) override;
  Task<std::vector<Comanda>> getComandasByPreSaleAndCartItem(std::string preSaleId, std::string cartItemId,
                                                             std::string productId, bool includeLegacy) override;
  Task<int> getPendingComandasCountByWorkingTurn(std::string workingTurnId) override;
  Stream<std::vector<Comanda>> watchActiveComandasByAreas(std::vector<std::string> areaIds) override;
  Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByAreas(
      std::vector<std::string> areaIds, std::optional<ComandaStatus> status,
      std::optional<std::string> workingTurnId) override;
  Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByPreSale(std::string preSaleId) override;
  // endTime stands before startTime and both have the same type, so swapped arguments would
  // compile without a warning.
  Stream<std::vector<ComandaHistoryEntry>> watchComandasHistory(std::optional<std::string> areaId,
                                                               std::optional<DateTime> endTime,
                                                               std::optional<DateTime> startTime,
                                                               std::optional<ComandaStatus> status) override;

 private:
  /// A status change or cancellation (`change`, true when it releases the
  /// orders waiting on it) with the release as one job: what it stored is
  /// `moved`, then each order it released, now "pendiente".
  Task<std::vector<Comanda>> commitMove(Comanda comanda, std::function<bool(DatabaseSession&)> change,
                                        StoredChange moved, std::string what);

  // Used in two ways: its own methods serve the reads, and its attachedDatabase() is where the
  // write jobs run.
  std::shared_ptr<ComandasDao> dao_;
  // Each writing coroutine copies this pointer before it starts its job, so a running write does
  // not depend on this object for it.
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
