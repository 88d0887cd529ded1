// SPDX-License-Identifier: MIT
#pragma once
// The hand-overs of kitchen-order writes made on this device, given to
// commitLocalWrite with the write: each change in turn, awaited as
// handOverLogged does (inside the write's transaction a failure takes the
// write with it; after a commit it is logged and the next one still goes).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "data/tables/comandas.h"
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

}  // namespace tarvex
