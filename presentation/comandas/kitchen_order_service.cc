// SPDX-License-Identifier: MIT
#include "presentation/comandas/kitchen_order_service.h"

#include <utility>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "data/enums/audit_action.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "presentation/auth/auth.h"
#include "repositories/comandas/comanda_rights.h"
#include "repositories/comandas/comandas_repository_provider.h"

namespace tarvex {
namespace {

}  // namespace

// Runs the operations on existing kitchen orders for the signed-in user. The provider container is
// read anew at each call, so a change of user or operation mode takes effect on the next one.
// Advancing, delivering, cancelling and reordering first compare the current role with a right and
// throw a localized AppException when it is not enough; moves then go through moveTo to the
// repository, whose list of orders is handed back as it came. Reordering also leaves an audit
// entry once priorities have really changed.
std::optional<UserRole> KitchenOrderService::currentUserRole() const {
  // A sign-in under way or failed keeps the previous user on display, but
  // grants nothing.
  if (container_.read(signInProvider).kind != AuthState::Kind::data) return std::nullopt;
  const std::optional<UserViewModel> user = container_.read(authProvider);
  if (!user) return std::nullopt;
  return user->role;
}

std::shared_ptr<ComandasRepository> KitchenOrderService::repository() const {
  return container_.read(comandasRepositoryProvider);
}

// The target status picks the right to ask for: entregado needs the delivery right, any other
// status the management right. A refusal is thrown inside the coroutine, so it travels through the
// returned task.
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

// The role is checked before the status, so a user without the right is told so even when the
// order is not ready. The status tested is the one carried by the caller's copy; it is not read
// again here.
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

// Checks neither role nor status, so a new caller has to do both before coming here.
Task<std::vector<Comanda>> KitchenOrderService::moveTo(Comanda comanda, ComandaStatus status) {
  auto move = repository()->moveComanda(std::move(comanda), status);
  co_return co_await std::move(move);
}

Task<void> KitchenOrderService::cancelComanda(Comanda comanda, std::string reason) {
  if (!mayManageComandaStatus(currentUserRole())) {
    throw AppException::custom(std::string(currentL10n()->sNoTienePermisosParaGestionarElEstadoDe()));
  }
  auto cancel = repository()->cancelComandaReleasing(std::move(comanda), std::move(reason));
  co_await std::move(cancel);
}

// Makes one release call per item, one after another, and joins the results in item order: if the
// first product frees A and the second B and C, the answer is A, B, C. An order without items
// gives an empty list.
Task<std::vector<Comanda>> KitchenOrderService::releaseBlockedDependents(std::string preSaleId, Comanda comanda) {
  // One repository is kept for the whole run, so the items and all the releases go through the
  // same one even if the provider's value changes between awaits.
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
  // areaId is not moved because the audit text below still needs it; orderedIds is not used again.
  auto reorder = repository()->reorderComandasInArea(areaId, std::move(orderedIds));
  std::vector<ComandaPriorityChange> changes = co_await std::move(reorder);
  // An order of ids that changes no priority leaves no audit entry. The count logged is that of
  // the changes, not of the ids passed: five ids with two new priorities log 2.
  if (!changes.empty()) {
    std::shared_ptr<AuditService> audit = container_.read(auditServiceProvider);
    auto log = audit->log(AuditAction::comandaUpdate, "comanda",
                          "Área: " + areaId + " - Comandas reordenadas: " + std::to_string(changes.size()));
    co_await std::move(log);
  }
  co_return changes;
}

Override kitchenOrderServiceOverride() {
  // Only a factory is registered here. The service it makes keeps a reference to the container,
  // which must therefore outlive it.
  return comandaServiceProvider.overrideWith(
      [](Ref& ref) -> std::shared_ptr<ComandaService> { return std::make_shared<KitchenOrderService>(ref.container()); });
}

}  // namespace tarvex
