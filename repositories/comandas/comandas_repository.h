// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/comandas_dao.h"
#include "data/enums/comanda_status.h"
#include "data/models/comanda_history_entry.h"
#include "data/models/comanda_with_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/types/date_time.h"

namespace tarvex {

/// @brief The kitchen orders ("comandas"): one per preparation area and
/// pre-sale, with a status the kitchen moves forward, a priority in its
/// area's queue (0 first) and a number within its working turn (1 first).
///
/// Lists of orders come in queue order (priority ascending, then newest
/// first); the history comes newest first. Status changes are checked
/// against the allowed transitions; cancelling and changing the send
/// strategy need a "pendiente" or "bloqueado" order. Refusals are the data
/// layer's. On this device's own database every write and its hand-over to
/// the write interceptor are one job: a failed hand-over (HandOverFailed)
/// writes nothing.
class ComandasRepository {
 public:
  virtual ~ComandasRepository() = default;

  // ---- Writes ----------------------------------------------------------------

  /// The new order's id; its turn number and priority follow the highest ones.
  virtual Task<std::string> createComanda(std::string areaId, std::optional<std::string> dependsOnProductId,
                                          std::vector<ComandaItemInput> items, std::string preSaleId,
                                          ComandaStatus status, std::string workingTurnId) = 0;
  virtual Task<void> updateComandaStatus(std::string comandaId, ComandaStatus status) = 0;
  virtual Task<void> cancelComanda(std::string comandaId, std::string reason) = 0;
  /// Sets the order's status and, once it is ready or delivered, releases
  /// the orders of its pre-sale that waited for one of its products; the
  /// orders released. A failed release keeps the change and is raised.
  virtual Task<std::vector<Comanda>> moveComanda(Comanda comanda, ComandaStatus status) = 0;
  /// Cancels the order and releases those that waited for it, as moveComanda.
  virtual Task<std::vector<Comanda>> cancelComandaReleasing(Comanda comanda, std::string reason) = 0;
  virtual Task<void> updateComandaSendStrategy(std::string comandaId, ComandaStatus status,
                                               std::optional<std::string> dependsOnProductId) = 0;
  /// The id of the item whose notes changed, or none when no item matches.
  virtual Task<std::optional<std::string>> updateComandaItemNotes(std::optional<std::string> cartItemId,
                                                                  std::string comandaId,
                                                                  std::optional<std::string> notes,
                                                                  std::string productId) = 0;
  /// Moves the pre-sale's orders blocked on the product to "pendiente" once
  /// every order holding the product is done; the orders released.
  virtual Task<std::vector<Comanda>> releaseBlockedComandas(std::string preSaleId, std::string productId) = 0;
  /// Puts the area's queue in the given order; the priorities written.
  virtual Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string areaId,
                                                                         std::vector<std::string> orderedIds) = 0;

  // ---- Reads -----------------------------------------------------------------

  virtual Task<std::optional<Comanda>> getById(std::string comandaId) = 0;
  virtual Task<std::vector<Comanda>> getAll() = 0;
  virtual Task<std::vector<ComandaItem>> getComandaItems(std::string comandaId) = 0;
  virtual Task<std::vector<Comanda>> getComandasByPreSaleId(std::string preSaleId) = 0;
  /// The pre-sale's orders holding an item of the product made from the cart
  /// line; with `includeLegacy` also those whose item has no cart line.
  virtual Task<std::vector<Comanda>> getComandasByPreSaleAndCartItem(std::string preSaleId, std::string cartItemId,
                                                                     std::string productId, bool includeLegacy) = 0;
  /// The turn's orders neither "entregado" nor "cancelado".
  virtual Task<int> getPendingComandasCountByWorkingTurn(std::string workingTurnId) = 0;
  /// The areas' orders being worked on: "pendiente", "enPreparacion" or "listo".
  virtual Stream<std::vector<Comanda>> watchActiveComandasByAreas(std::vector<std::string> areaIds) = 0;
  virtual Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByAreas(
      std::vector<std::string> areaIds, std::optional<ComandaStatus> status,
      std::optional<std::string> workingTurnId) = 0;
  virtual Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByPreSale(std::string preSaleId) = 0;
  /// Orders created between the bounds given, of the area and status given.
  virtual Stream<std::vector<ComandaHistoryEntry>> watchComandasHistory(std::optional<std::string> areaId,
                                                                       std::optional<DateTime> endTime,
                                                                       std::optional<DateTime> startTime,
                                                                       std::optional<ComandaStatus> status) = 0;
};

}  // namespace tarvex
