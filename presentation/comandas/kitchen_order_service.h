// SPDX-License-Identifier: MIT
#pragma once

// KitchenOrderService: how kitchen orders move once they exist. Every
// operation checks the signed-in user's role first, then moves the order
// through the kitchen-order repository of the operation mode, which also
// releases the orders of the same pre-sale that waited for a product once
// that product is done (on this device's own database the change, the
// release and their hand-overs are one job).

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
  std::shared_ptr<ComandasRepository> repository() const;

  ProviderContainer& container_;
};

/// comandaServiceProvider served by KitchenOrderService, for the container
/// of the application and of tests.
Override kitchenOrderServiceOverride();

}  // namespace tarvex
