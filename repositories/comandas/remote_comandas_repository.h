// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/comandas/comandas_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// @brief The kitchen orders as the sync server holds them (client mode).
///
/// Reads are the server's queries; writes are custom "comanda" commands,
/// whose status checks the server makes (never forced from here). A write the
/// server refuses raises its error text ("El servidor rechazó el comando"
/// without one).
class RemoteComandasRepository final : public ComandasRepository, private BaseRemoteRepository<Comanda> {
 public:
  explicit RemoteComandasRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "comanda") {}

  /// The id the server gave, "" when its answer names none.
  /// @throw the result's error, or "createComanda failed".
  Task<std::string> createComanda(std::string areaId, std::optional<std::string> dependsOnProductId,
                                  std::vector<ComandaItemInput> items, std::string preSaleId, ComandaStatus status,
                                  std::string workingTurnId) override;
  Task<void> updateComandaStatus(std::string comandaId, ComandaStatus status) override;
  Task<void> cancelComanda(std::string comandaId, std::string reason) override;
  Task<std::vector<Comanda>> moveComanda(Comanda comanda, ComandaStatus status) override;
  Task<std::vector<Comanda>> cancelComandaReleasing(Comanda comanda, std::string reason) override;
  Task<void> updateComandaSendStrategy(std::string comandaId, ComandaStatus status,
                                       std::optional<std::string> dependsOnProductId) override;
  /// @throw the result's error, or "updateComandaItemNotes failed".
  Task<std::optional<std::string>> updateComandaItemNotes(std::optional<std::string> cartItemId,
                                                          std::string comandaId, std::optional<std::string> notes,
                                                          std::string productId) override;
  /// Always empty: the server releases the orders and announces them itself.
  Task<std::vector<Comanda>> releaseBlockedComandas(std::string preSaleId, std::string productId) override;
  /// One pair (id, position) for every listed id, changed or not.
  Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string areaId,
                                                                 std::vector<std::string> orderedIds) override;

  Task<std::optional<Comanda>> getById(std::string comandaId) override {
    return BaseRemoteRepository::getById(std::move(comandaId));
  }
  /// In queue order, as the local listing: the server's listing has none of its own.
  Task<std::vector<Comanda>> getAll() override;
  /// The server leaves out each item's cart line.
  Task<std::vector<ComandaItem>> getComandaItems(std::string comandaId) override;
  Task<std::vector<Comanda>> getComandasByPreSaleId(std::string preSaleId) override;
  Task<std::vector<Comanda>> getComandasByPreSaleAndCartItem(std::string preSaleId, std::string cartItemId,
                                                             std::string productId, bool includeLegacy) override;
  Task<int> getPendingComandasCountByWorkingTurn(std::string workingTurnId) override;
  Stream<std::vector<Comanda>> watchActiveComandasByAreas(std::vector<std::string> areaIds) override;
  Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByAreas(std::vector<std::string> areaIds,
                                                                      std::optional<ComandaStatus> status,
                                                                      std::optional<std::string> workingTurnId) override;
  Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByPreSale(std::string preSaleId) override;
  Stream<std::vector<ComandaHistoryEntry>> watchComandasHistory(std::optional<std::string> areaId,
                                                               std::optional<DateTime> endTime,
                                                               std::optional<DateTime> startTime,
                                                               std::optional<ComandaStatus> status) override;

 private:
  Task<void> sendAction(std::string action, std::string comandaId, Json data);
};

}  // namespace tarvex
