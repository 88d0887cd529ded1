// SPDX-License-Identifier: MIT
#include "presentation/comandas/kitchen_order_service.h"

#include <utility>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "data/daos/comandas_dao.h"
#include "data/database/app_database.h"
#include "data/enums/audit_action.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "network/sync/sync_interceptor.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "presentation/comandas/kitchen_order_hand_overs.h"
#include "repositories/comandas/comanda_rights.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {
namespace {

bool kitchenOrderReleasesDependents(ComandaStatus status) {
  return status == ComandaStatus::listo || status == ComandaStatus::entregado;
}

// What a status change or cancellation wrote in its job: the orders it
// released, or why their release failed (the change itself stays).
struct KitchenOrderMove {
  std::vector<Comanda> released;
  std::exception_ptr releaseFailed;
};

KitchenOrderMove releaseDependentsOn(DatabaseSession& session, const std::string& preSaleId,
                                     const std::string& comandaId) {
  KitchenOrderMove moved;
  try {
    moved.released = ComandasDao::releaseBlockedByComandaOn(session, preSaleId, comandaId);
  } catch (...) {
    moved.releaseFailed = std::current_exception();
  }
  return moved;
}

// Each new position in turn, as handOverReleasedComandas hands over the orders.
Task<void> handOverPriorities(std::shared_ptr<SyncInterceptor> handOvers, std::vector<ComandaPriorityChange> changes) {
  for (const ComandaPriorityChange& change : changes) {
    auto handing = handOverLogged(handOvers->syncComandaPriorityUpdate(change.id, change.priority),
                                  "Kitchen order priority");
    co_await std::move(handing);
  }
}

}  // namespace

std::optional<UserRole> KitchenOrderService::currentUserRole() const {
  // A sign-in under way or failed keeps the previous user on display, but
  // grants nothing.
  if (container_.read(signInProvider).kind != AuthState::Kind::data) return std::nullopt;
  const std::optional<UserViewModel> user = container_.read(authProvider);
  if (!user) return std::nullopt;
  return user->role;
}

bool KitchenOrderService::shouldSync() const {
  return container_.read(syncModeProvider) != SyncOperationMode::client;
}

std::shared_ptr<ComandasRepository> KitchenOrderService::repository() const {
  return container_.read(comandasRepositoryProvider);
}

std::shared_ptr<SyncInterceptor> KitchenOrderService::interceptor() const {
  return container_.read(syncInterceptorProvider);
}

Task<std::vector<Comanda>> KitchenOrderService::advanceStatus(Comanda comanda, ComandaStatus status) {
  if (status == ComandaStatus::entregado) {
    if (!mayDeliverComandas(currentUserRole())) {
      throw AppException::custom(std::string(currentL10n()->sNoTienePermisosParaEntregarComandas()));
    }
  } else if (!mayManageComandaStatus(currentUserRole())) {
    throw AppException::custom(std::string(currentL10n()->sNoTienePermisosParaGestionarElEstadoDe()));
  }
  auto move = moveTo(std::move(comanda), status);
  co_return co_await std::move(move);
}

Task<std::vector<Comanda>> KitchenOrderService::deliverComanda(Comanda comanda) {
  if (!mayDeliverComandas(currentUserRole())) {
    throw AppException::custom(std::string(currentL10n()->sNoTienePermisosParaEntregarComandas()));
  }
  if (comanda.status != ComandaStatus::listo) {
    throw AppException::custom(std::string(currentL10n()->sSoloSePuedenEntregarComandasListas()));
  }
  auto move = moveTo(std::move(comanda), ComandaStatus::entregado);
  co_return co_await std::move(move);
}

Task<std::vector<Comanda>> KitchenOrderService::moveTo(Comanda comanda, ComandaStatus status) {
  if (shouldSync()) {
    auto committing = commitChange(
        comanda,
        [id = comanda.id, status](DatabaseSession& session) {
          ComandasDao::updateComandaStatusOn(session, id, status);
          return kitchenOrderReleasesDependents(status);
        },
        [id = comanda.id, status](SyncInterceptor& handOvers) { return handOvers.syncComandaStatusUpdate(id, status); },
        "Kitchen order status");
    co_return co_await std::move(committing);
  }
  auto update = repository()->updateComandaStatus(comanda.id, status);
  co_await std::move(update);
  std::vector<Comanda> released;
  if (kitchenOrderReleasesDependents(status)) {
    auto release = releaseBlockedDependents(comanda.preSaleId, comanda);
    released = co_await std::move(release);
  }
  co_return released;
}

Task<void> KitchenOrderService::cancelComanda(Comanda comanda, std::string reason) {
  if (!mayManageComandaStatus(currentUserRole())) {
    throw AppException::custom(std::string(currentL10n()->sNoTienePermisosParaGestionarElEstadoDe()));
  }
  if (shouldSync()) {
    auto committing = commitChange(
        comanda,
        [id = comanda.id, reason](DatabaseSession& session) {
          ComandasDao::cancelComandaOn(session, id, reason);
          return true;
        },
        [id = comanda.id, reason](SyncInterceptor& handOvers) { return handOvers.syncComandaCancel(id, reason); },
        "Kitchen order cancel");
    co_await std::move(committing);
    co_return;
  }
  auto cancel = repository()->cancelComanda(comanda.id, reason);
  co_await std::move(cancel);
  auto release = releaseBlockedDependents(comanda.preSaleId, comanda);
  co_await std::move(release);
}

Task<std::vector<Comanda>> KitchenOrderService::commitChange(Comanda comanda,
                                                             std::function<bool(DatabaseSession&)> change,
                                                             std::function<Task<void>(SyncInterceptor&)> handOver,
                                                             std::string what) {
  // The change, the release of the orders that waited on it and their
  // hand-overs as one job. A failed release keeps the change and reaches the
  // caller; nothing is handed over then.
  std::shared_ptr<SyncInterceptor> handOvers = interceptor();
  std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
  auto writing = commitLocalWrite<KitchenOrderMove>(
      handOvers, *database,
      [id = comanda.id, preSaleId = comanda.preSaleId, change = std::move(change)](DatabaseSession& session) {
        if (!change(session)) return KitchenOrderMove{};
        return releaseDependentsOn(session, preSaleId, id);
      },
      [handOvers, handOver = std::move(handOver)](const KitchenOrderMove& moved) {
        if (moved.releaseFailed) return nothingToHandOver();
        return handOverComandaMove(handOvers, handOver(*handOvers), moved.released);
      },
      std::move(what));
  KitchenOrderMove moved = co_await std::move(writing);
  if (moved.releaseFailed) std::rethrow_exception(moved.releaseFailed);
  co_return std::move(moved.released);
}

Task<std::vector<Comanda>> KitchenOrderService::releaseBlockedDependents(std::string preSaleId, Comanda comanda) {
  std::shared_ptr<ComandasRepository> comandas = repository();
  auto read = comandas->getComandaItems(comanda.id);
  const std::vector<ComandaItem> items = co_await std::move(read);
  std::vector<Comanda> released;
  for (const ComandaItem& item : items) {
    // An order an earlier item released is "pendiente" now: it cannot come twice.
    auto release = comandas->releaseBlockedComandas(preSaleId, item.productId);
    std::vector<Comanda> freed = co_await std::move(release);
    for (Comanda& order : freed) released.push_back(std::move(order));
  }
  co_return released;
}

Task<std::vector<ComandaPriorityChange>> KitchenOrderService::reorderComandasInArea(
    std::string areaId, std::vector<std::string> orderedIds) {
  if (!mayReorderComandas(currentUserRole())) {
    throw AppException::custom(std::string(currentL10n()->sNoTienePermisosParaReordenarComandas()));
  }
  std::vector<ComandaPriorityChange> changes;
  if (shouldSync()) {
    // The new positions and their hand-overs as one job.
    std::shared_ptr<SyncInterceptor> handOvers = interceptor();
    std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
    auto writing = commitLocalWrite<std::vector<ComandaPriorityChange>>(
        handOvers, *database,
        [areaId, orderedIds = std::move(orderedIds)](DatabaseSession& session) {
          return ComandasDao::reorderComandasInAreaOn(session, areaId, orderedIds);
        },
        [handOvers](const std::vector<ComandaPriorityChange>& changed) {
          return handOverPriorities(handOvers, changed);
        },
        "Kitchen order priority");
    changes = co_await std::move(writing);
  } else {
    auto reorder = repository()->reorderComandasInArea(areaId, std::move(orderedIds));
    changes = co_await std::move(reorder);
  }
  if (!changes.empty()) {
    std::shared_ptr<AuditService> audit = container_.read(auditServiceProvider);
    auto log = audit->log(AuditAction::comandaUpdate, "comanda",
                          "Área: " + areaId + " - Comandas reordenadas: " + std::to_string(changes.size()));
    co_await std::move(log);
  }
  co_return changes;
}

Override kitchenOrderServiceOverride() {
  return comandaServiceProvider.overrideWith(
      [](Ref& ref) -> std::shared_ptr<ComandaService> { return std::make_shared<KitchenOrderService>(ref.container()); });
}

}  // namespace tarvex
