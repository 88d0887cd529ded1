// SPDX-License-Identifier: MIT
#include "repositories/pre_sales/local_pre_sale_repository.h"

#include <utility>

#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {

// Finds or makes a cart's pre-sale in one database job and hands the stored row over only when
// that job made it. The lookups and the reset to active skip this path and go directly to the DAO.
Task<std::string> LocalPreSaleRepository::createPreSale(std::optional<std::string> cartInstanceId) {
  // A pre-sale a cart's rebuild makes reaches the other terminals as any other.
  struct Made {
    std::optional<PreSale> preSale;
    bool isNew = false;
  };
  auto writing = commitLocalWrite<Made>(
      interceptor_, preSales_->attachedDatabase(),
      [cartInstanceId = std::move(cartInstanceId)](DatabaseSession& session) {
        // A cart's active pre-sale is given back as it is: nothing new to tell.
        std::optional<PreSale> existing;
        // Has to come before createPreSaleOn, or the row just made would be found as existing. If
        // the cart already has p1 and p1 is answered, isNew is false; without a cart id nothing is
        // looked up and the result counts as new.
        if (cartInstanceId) existing = PreSalesDao::getPreSaleByCartInstanceIdOn(session, *cartInstanceId);
        const std::string id = PreSalesDao::createPreSaleOn(session, cartInstanceId);
        return Made{.preSale = PreSalesDao::selectPreSaleOn(session, id),
                    .isNew = !existing || existing->id != id};
      },
      [](const Made& made) {
        return made.preSale && made.isNew ? StoredChanges{stored_rows::newPreSale(*made.preSale)} : StoredChanges{};
      },
      "Pre-sale create", {"pre_sales"});
  const Made made = co_await std::move(writing);
  // An empty id is answered when the row could not be read back.
  co_return made.preSale ? made.preSale->id : std::string();
}

Task<std::optional<PreSale>> LocalPreSaleRepository::getByCartInstanceId(std::string cartInstanceId) {
  return preSales_->getPreSaleByCartInstanceId(std::move(cartInstanceId));
}

Task<std::optional<PreSale>> LocalPreSaleRepository::getById(std::string id) {
  return preSales_->getPreSaleById(std::move(id));
}

Task<void> LocalPreSaleRepository::resetToActive(std::string id) { return preSales_->resetToActive(std::move(id)); }

}  // namespace tarvex
