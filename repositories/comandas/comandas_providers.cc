// SPDX-License-Identifier: MIT
#include "repositories/comandas/comandas_providers.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_repository_provider.h"

namespace tarvex {
namespace {

// Both public calls run through this coroutine, which loads the order by id and hands that fresh
// row to the service; an empty status selects delivery.
Task<void> advance(ProviderContainer& container, std::string comandaId, std::optional<ComandaStatus> status) {
  std::shared_ptr<ComandasRepository> repository = container.read(comandasRepositoryProvider);
  std::optional<Comanda> comanda = co_await repository->getById(comandaId);
  // Ends before the service provider is read, so a vanished order succeeds even where that read
  // would throw.
  if (!comanda) co_return;
  std::shared_ptr<ComandaService> service = container.read(comandaServiceProvider);
  if (status) {
    // The released orders returned here are dropped; a failure still propagates through co_await.
    co_await service->advanceStatus(std::move(*comanda), *status);
  } else {
    co_await service->deliverComanda(std::move(*comanda));
  }
}

}  // namespace

Task<void> deliverComanda(ProviderContainer& container, std::string comandaId) {
  // The id moves into the coroutine's own parameter, but the container stays a reference and must
  // outlive its use there.
  return advance(container, std::move(comandaId), std::nullopt);
}

Task<void> updateComandaStatus(ProviderContainer& container, std::string comandaId, ComandaStatus status) {
  return advance(container, std::move(comandaId), status);
}

}  // namespace tarvex
