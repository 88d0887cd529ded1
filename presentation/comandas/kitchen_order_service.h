// SPDX-License-Identifier: MIT
#pragma once

// KitchenOrderService: how kitchen orders move once they exist. Every
// operation checks the signed-in user's role first, writes through the
// kitchen-order repository of the operation mode, releases the orders of the
// same pre-sale that waited for a product once that product is done, and,
// unless this device is a client (whose repository has already sent the
// change to the server as a command), hands each change to the write
// interceptor in the same job as the write (commitLocalWrite): with the
// process's interceptor the change, its audit entries and (on a server) its
// change-log rows commit together, and a failed hand-over (HandOverFailed)
// stores nothing. A hand-over that follows a commit (a recording interceptor)
// is logged when it fails and never reaches the caller: the local write stands.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "data/enums/user_role.h"
#include "repositories/comandas/comanda_service.h"

namespace tarvex {

class ComandasRepository;
class DatabaseSession;
class SyncInterceptor;

class KitchenOrderService final : public ComandaService {
 public:
  /// Reads the repository, mode, sign-in and interceptor from `container` at
  /// each call; lives no longer than it.
  explicit KitchenOrderService(ProviderContainer& container) : container_(container) {}

  Task<std::vector<Comanda>> advanceStatus(Comanda comanda, ComandaStatus status) override;
  Task<std::vector<Comanda>> deliverComanda(Comanda comanda) override;
  Task<void> cancelComanda(Comanda comanda, std::string reason) override;
  Task<std::vector<Comanda>> releaseBlockedDependents(std::string preSaleId, Comanda comanda) override;
  Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string areaId,
                                                                 std::vector<std::string> orderedIds) override;

  /// The signed-in user's role; none while nobody is signed in or a sign-in
  /// is under way or has failed.
  std::optional<UserRole> currentUserRole() const;

 private:
  Task<std::vector<Comanda>> moveTo(Comanda comanda, ComandaStatus status);
  /// `change` writes the order (true when it releases the orders waiting on
  /// it), `handOver` names it to the interceptor; both with the release in one job.
  Task<std::vector<Comanda>> commitChange(Comanda comanda, std::function<bool(DatabaseSession&)> change,
                                          std::function<Task<void>(SyncInterceptor&)> handOver, std::string what);
  bool shouldSync() const;
  std::shared_ptr<ComandasRepository> repository() const;
  std::shared_ptr<SyncInterceptor> interceptor() const;

  ProviderContainer& container_;
};

/// comandaServiceProvider served by KitchenOrderService, for the container
/// of the application and of tests.
Override kitchenOrderServiceOverride();

}  // namespace tarvex
