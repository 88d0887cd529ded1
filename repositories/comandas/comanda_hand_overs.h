// SPDX-License-Identifier: MIT
#pragma once
// The hand-overs of kitchen-order writes made on this device, run with the
// write: each change in turn, awaited as handOverLogged does (inside the
// write's transaction a failure takes the write with it; after a commit it
// is logged and the next one still goes).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "data/daos/comandas_dao.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/pre_sales.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {

/// The orders a write released, each now "pendiente".
inline Task<void> handOverReleasedComandas(std::shared_ptr<SyncInterceptor> handOvers, std::vector<Comanda> released) {
  for (const Comanda& order : released) {
    auto handing = handOverLogged(handOvers->syncComandaStatusUpdate(order.id, ComandaStatus::pendiente),
                                  "Released kitchen order");
    co_await std::move(handing);
  }
}

/// A status change or cancellation (`change`, already logged as above), then
/// the orders it released.
inline Task<void> handOverComandaMove(std::shared_ptr<SyncInterceptor> handOvers, Task<void> change,
                                      std::vector<Comanda> released) {
  auto handing = handOverLogged(std::move(change), "Kitchen order");
  co_await std::move(handing);
  auto releasing = handOverReleasedComandas(std::move(handOvers), std::move(released));
  co_await std::move(releasing);
}

/// Each new position in turn.
inline Task<void> handOverPriorities(std::shared_ptr<SyncInterceptor> handOvers, std::vector<ComandaPriorityChange> changes) {
  for (const ComandaPriorityChange& change : changes) {
    auto handing = handOverLogged(handOvers->syncComandaPriorityUpdate(change.id, change.priority),
                                  "Kitchen order priority");
    co_await std::move(handing);
  }
}

/// A new order with its items, then the pre-sale it belongs to.
inline Task<void> handOverNewComanda(std::shared_ptr<SyncInterceptor> handOvers, std::optional<Comanda> order,
                                     std::vector<ComandaItem> items, std::optional<PreSale> preSale) {
  if (!order) co_return;
  auto creating = handOverLogged(handOvers->syncComandaCreate(*order, items), "Kitchen order create");
  co_await std::move(creating);
  if (!preSale) co_return;
  auto preSaleCreating = handOverLogged(handOvers->syncPreSaleCreate(*preSale), "Pre-sale create");
  co_await std::move(preSaleCreating);
}

}  // namespace tarvex
