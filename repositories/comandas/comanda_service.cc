// SPDX-License-Identifier: MIT
#include "repositories/comandas/comanda_service.h"

#include "core/errors/state_error.h"

namespace tarvex {

// Defines the placeholder provider, whose factory only throws; the lambda spells out its return
// type because it would otherwise deduce void.
const Provider<std::shared_ptr<ComandaService>> comandaServiceProvider(
    [](Ref&) -> std::shared_ptr<ComandaService> { throw StateError("ComandaService not available"); },
    {.name = "comandaServiceProvider"});

}  // namespace tarvex
