// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/comanda_status.h"
#include "data/models/comanda_history_entry.h"
#include "data/models/comanda_with_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// Whether a kitchen order may move from `from` to `to`. No status may follow
/// itself; "entregado" and "cancelado" are final.
bool isAllowedStatusTransition(ComandaStatus from, ComandaStatus to) noexcept;

/// One line of a new kitchen order.
struct ComandaItemInput {
  std::optional<std::string> cartItemId{};
  std::optional<std::string> notes{};
  std::string productId{};
  std::int64_t quantity = 1;
};

/// What a kitchen-order creation may fix instead of computing it.
struct CreateComandaOptions {
  std::optional<std::string> dependsOnProductId{};
  std::optional<std::string> id{};          ///< none: a new UUID
  std::optional<std::int64_t> priority{};   ///< none: the area's highest plus 1, or 0
  std::optional<std::string> saleId{};
  std::optional<std::int64_t> turnNumber{}; ///< used when free in the working turn, else the turn's highest plus 1
};

/// A kitchen order's new place in its area's queue, as a reorder wrote it.
struct ComandaPriorityChange {
  std::string id;
  std::int64_t priority = 0;

  bool operator==(const ComandaPriorityChange&) const = default;
};

/// The optional filters of the kitchen-order history; each one given narrows it.
struct ComandaHistoryFilter {
  std::optional<std::string> areaId{};
  std::optional<DateTime> endDate{};    ///< created at or before (whole seconds)
  std::optional<DateTime> startDate{};  ///< created at or after (whole seconds)
  std::optional<ComandaStatus> status{};
};

/// @brief The kitchen orders ("comandas"): creation with turn number and
/// priority, reading, the checked status changes, cancellation and send
/// strategy, the release of orders blocked on a product, the queue order of an
/// area, the items and deletion, and the lists of the order board, the sales
/// screen, the working turn and the history. Reached as
/// `AppDatabase::comandasDao()`.
///
/// Every kitchen-order list but the history comes in board order: priority
/// ascending, then newest first. Refusals throw a Refusal whose
/// texts name statuses by their stored names, and write nothing. Forced calls skip every
/// check and write the row with that id, if any. A look-up that expects one
/// row (a requested turn number, an item match) fails when two match, before
/// anything is written.
class ComandasDao : public Dao {
 public:
  using Dao::Dao;

  // ---- Creation ----------------------------------------------------------

  /// Inserts the order with any status (unchecked) and its items in list
  /// order, in one transaction; the order's id. Constraint errors pass
  /// through and leave nothing.
  Task<std::string> createComanda(std::string areaId, std::vector<ComandaItemInput> items, std::string preSaleId,
                                  ComandaStatus status, std::string workingTurnId, CreateComandaOptions options = {});
  /// createComanda's worker-side form (in a savepoint of its own); it notes the tables it writes.
  static std::string createComandaOn(DatabaseSession& session, const std::string& areaId,
                                     const std::vector<ComandaItemInput>& items, const std::string& preSaleId,
                                     ComandaStatus status, const std::string& workingTurnId,
                                     const CreateComandaOptions& options = {});

  // ---- Reading -----------------------------------------------------------

  Task<std::optional<Comanda>> getComandaById(std::string id);
  static std::optional<Comanda> getComandaByIdOn(DatabaseSession& session, const std::string& id);
  /// The pre-sale's orders that hold at least one item of the product.
  Task<std::vector<Comanda>> getComandasByPreSaleAndProduct(std::string preSaleId, std::string productId);
  static std::vector<Comanda> getComandasByPreSaleAndProductOn(DatabaseSession& session, const std::string& preSaleId,
                                                               const std::string& productId);
  /// The pre-sale's "bloqueado" orders waiting for the product.
  Task<std::vector<Comanda>> getBlockedComandasByDependency(std::string preSaleId, std::string dependsOnProductId);

  // ---- Status, cancellation and send strategy ----------------------------

  /// Sets the status and `updated_at`.
  /// @throw Refusal "Comanda no encontrada: <id>" or
  ///        "Transición de estado no válida: <from> → <to>" (without force).
  Task<void> updateComandaStatus(std::string id, ComandaStatus status, bool force = false);
  /// updateComandaStatus's worker-side form; it notes "comandas".
  static void updateComandaStatusOn(DatabaseSession& session, const std::string& id, ComandaStatus status,
                                    bool force = false);

  /// Sets status "cancelado", the reason (none clears it) and `updated_at`.
  /// @throw Refusal "Comanda no encontrada: <id>" or
  ///        "No se puede cancelar una comanda en estado <status>" unless the
  ///        order is "pendiente" or "bloqueado" (without force).
  Task<void> cancelComanda(std::string id, std::optional<std::string> reason, bool force = false);
  /// cancelComanda's worker-side form; it notes "comandas".
  static void cancelComandaOn(DatabaseSession& session, const std::string& id,
                              const std::optional<std::string>& reason, bool force = false);

  /// Sends an order now ("pendiente", no dependency) or holds it until a
  /// product is done ("bloqueado" with that product): sets status, the
  /// dependency (none clears it) and `updated_at`. An unchanged status is not
  /// checked against the transition table.
  /// @throw Refusal "Comanda no encontrada: <id>",
  ///        "No se puede cambiar la marcha de una comanda en estado <status>"
  ///        unless it is "pendiente" or "bloqueado", or the transition refusal.
  Task<void> updateComandaSendStrategy(std::string id, ComandaStatus status,
                                       std::optional<std::string> dependsOnProductId);
  /// updateComandaSendStrategy's worker-side form; it notes "comandas".
  static void updateComandaSendStrategyOn(DatabaseSession& session, const std::string& id, ComandaStatus status,
                                          const std::optional<std::string>& dependsOnProductId);

  /// When every order of the pre-sale holding the product is done ("listo",
  /// "entregado" or "cancelado"), moves the pre-sale's orders blocked on that
  /// product to "pendiente" through the checked status change, in one
  /// transaction. Answers them as read before the change (still "bloqueado");
  /// empty when no order holds the product or one of them is not done. An
  /// order holding the product it waits for is therefore never released by it.
  Task<std::vector<Comanda>> releaseBlockedComandas(std::string preSaleId, std::string dependsOnProductId);
  /// releaseBlockedComandas's worker-side form (in a savepoint of its own); it notes "comandas".
  static std::vector<Comanda> releaseBlockedComandasOn(DatabaseSession& session, const std::string& preSaleId,
                                                       const std::string& dependsOnProductId);
  /// releaseBlockedComandasOn for the product of each item of the order in
  /// turn, all in one savepoint of its own; the orders released, in order.
  /// An order an earlier item released is "pendiente" then: it comes once.
  static std::vector<Comanda> releaseBlockedByComandaOn(DatabaseSession& session, const std::string& preSaleId,
                                                        const std::string& comandaId);

  // ---- Queue order within an area ----------------------------------------

  /// Sets the priority and `updated_at`, unchecked; the rows changed.
  Task<int> updateComandaPriority(std::string id, std::int64_t priority);
  /// updateComandaPriority's worker-side form; it notes "comandas".
  static int updateComandaPriorityOn(DatabaseSession& session, const std::string& id, std::int64_t priority);

  /// Puts the area's orders in the order given (ids of other areas, unknown
  /// ids and repeats are skipped), the rest after them in board order, and
  /// numbers the queue from 0, in one transaction. Writes, and answers in
  /// queue order, only the orders whose priority changed.
  Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string areaId,
                                                                 std::vector<std::string> orderedComandaIds);
  /// reorderComandasInArea's worker-side form, for a job that reorders among
  /// other writes (inside that job's transaction); it notes "comandas".
  static std::vector<ComandaPriorityChange> reorderComandasInAreaOn(DatabaseSession& session,
                                                                    const std::string& areaId,
                                                                    const std::vector<std::string>& orderedIds);

  // ---- Items -------------------------------------------------------------
  // An item is found by the order and the product, or by the cart line it
  // came from, where a legacy item (one without a cart line) of the product
  // also matches. Two matching items fail the call.

  /// Sets the notes (none clears them) of the matching item; its id, or none
  /// (nothing written) when no item matches.
  Task<std::optional<std::string>> updateComandaItemNotes(std::string comandaId, std::string productId,
                                                          std::optional<std::string> notes,
                                                          std::optional<std::string> cartItemId);
  /// updateComandaItemNotes's worker-side form; it notes "comanda_items".
  static std::optional<std::string> updateComandaItemNotesOn(DatabaseSession& session, const std::string& comandaId,
                                                             const std::string& productId,
                                                             const std::optional<std::string>& notes,
                                                             const std::optional<std::string>& cartItemId);

  /// Stores an item as another terminal sent it, in one transaction: writes
  /// the given columns to the matching item (keeping its id and every absent
  /// column), else inserts the value set with its id or a new one. The item's
  /// id. No stock or other side effect.
  /// @throw std::invalid_argument when the comanda id or product id is absent
  Task<std::string> upsertComandaItem(ComandaItemsCompanion values);
  /// upsertComandaItem's worker-side form (checks included); it notes "comanda_items".
  static std::string upsertComandaItemOn(DatabaseSession& session, const ComandaItemsCompanion& values);

  // ---- Deletion ----------------------------------------------------------

  /// Deletes the order and, by the cascade, its items; the rows deleted.
  Task<int> deleteComanda(std::string id);
  /// deleteComanda's worker-side form; it notes "comandas" and "comanda_items". The rows deleted.
  static int deleteComandaOn(DatabaseSession& session, const std::string& id);

  // The reads below live in comandas_queries.cc. Each is one worker job;
  // a watch emits at once and again after every committed write to a table
  // its query reads. An empty list of areas matches no order. The `…On`
  // forms are the same reads on the worker (the async reads and the watches
  // run them), for a caller already there.

  // ---- Lists in board order ----------------------------------------------

  Task<std::vector<Comanda>> getAllComandas();
  Task<std::vector<Comanda>> getComandasByArea(std::string areaId);
  Stream<std::vector<Comanda>> watchComandasByArea(std::string areaId);
  static std::vector<Comanda> getComandasByAreaOn(DatabaseSession& session, const std::string& areaId);
  /// The areas' active orders: "pendiente", "enPreparacion" or "listo".
  Stream<std::vector<Comanda>> watchActiveComandasByAreas(std::vector<std::string> areaIds);
  static std::vector<Comanda> getActiveComandasByAreasOn(DatabaseSession& session,
                                                         const std::vector<std::string>& areaIds);
  Task<std::vector<Comanda>> getComandasByPreSaleId(std::string preSaleId);
  static std::vector<Comanda> getComandasByPreSaleIdOn(DatabaseSession& session, const std::string& preSaleId);
  /// The pre-sale's orders holding an item of the product made from the cart
  /// line; with `includeLegacy`, also those holding a legacy item (no cart
  /// line) of the product.
  Task<std::vector<Comanda>> getComandasByPreSaleAndCartItem(std::string preSaleId, std::string cartItemId,
                                                             std::string productId, bool includeLegacy);
  static std::vector<Comanda> getComandasByPreSaleAndCartItemOn(DatabaseSession& session,
                                                                const std::string& preSaleId,
                                                                const std::string& cartItemId,
                                                                const std::string& productId, bool includeLegacy);

  // ---- Lines of one order ------------------------------------------------
  // In the order they were added.

  Task<std::vector<ComandaItem>> getComandaItems(std::string comandaId);
  static std::vector<ComandaItem> getComandaItemsOn(DatabaseSession& session, const std::string& comandaId);
  /// A line whose product row is gone is left out.
  Task<std::vector<ComandaItemWithProduct>> getComandaItemsWithProduct(std::string comandaId);
  static std::vector<ComandaItemWithProduct> getComandaItemsWithProductOn(DatabaseSession& session,
                                                                          const std::string& comandaId);

  // ---- Orders with their lines, in board order ---------------------------
  // Lines in the order they were added; a line whose product row is gone is
  // left out, and an order without lines has an empty list. The watches read
  // orders, lines and products.

  Task<std::vector<ComandaWithItems>> getComandasWithItemsByPreSale(std::string preSaleId);
  Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByPreSale(std::string preSaleId);
  static std::vector<ComandaWithItems> getComandasWithItemsByPreSaleOn(DatabaseSession& session,
                                                                       const std::string& preSaleId);
  /// The areas' orders, narrowed to one status and one working turn when given.
  Task<std::vector<ComandaWithItems>> getComandasWithItemsByAreas(
      std::vector<std::string> areaIds, std::optional<ComandaStatus> status = std::nullopt,
      std::optional<std::string> workingTurnId = std::nullopt);
  Stream<std::vector<ComandaWithItems>> watchComandasWithItemsByAreas(std::vector<std::string> areaIds,
                                                                      std::optional<ComandaStatus> status,
                                                                      std::optional<std::string> workingTurnId);
  static std::vector<ComandaWithItems> getComandasWithItemsByAreasOn(
      DatabaseSession& session, const std::vector<std::string>& areaIds,
      std::optional<ComandaStatus> status = std::nullopt,
      const std::optional<std::string>& workingTurnId = std::nullopt);

  // ---- Working turn ------------------------------------------------------

  /// The turn's unfinished orders: any status but "entregado" and "cancelado".
  Task<int> getPendingComandasCountByWorkingTurn(std::string workingTurnId);
  static int getPendingComandasCountByWorkingTurnOn(DatabaseSession& session, const std::string& workingTurnId);

  // ---- History -----------------------------------------------------------
  // Newest first (later inserted first within one second), no limit; each
  // entry with its area, lines, the cart of its pre-sale, that cart's owner
  // and its working turn, each none when the row is missing. The watch reads
  // all eight tables.

  Task<std::vector<ComandaHistoryEntry>> getComandasHistory(ComandaHistoryFilter filter = {});
  Stream<std::vector<ComandaHistoryEntry>> watchComandasHistory(ComandaHistoryFilter filter = {});
  static std::vector<ComandaHistoryEntry> getComandasHistoryOn(DatabaseSession& session,
                                                               const ComandaHistoryFilter& filter = {});
};

}  // namespace tarvex
