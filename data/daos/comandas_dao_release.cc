// SPDX-License-Identifier: MIT
// ComandasDao: the orders of a pre-sale by the product they hold or wait for,
// and the release of the ones blocked on a product.
#include <utility>

#include "data/daos/comandas_dao.h"
#include "data/daos/comandas_dao_statements.h"

namespace tarvex {

Task<std::vector<Comanda>> ComandasDao::getComandasByPreSaleAndProduct(std::string preSaleId, std::string productId) {
  auto read = db().run({}, [preSaleId = std::move(preSaleId), productId = std::move(productId)](
                               DatabaseSession& session) {
    return comanda_statements::holdingProduct(session, preSaleId, productId);
  });
  co_return co_await std::move(read);
}

Task<std::vector<Comanda>> ComandasDao::getBlockedComandasByDependency(std::string preSaleId,
                                                                       std::string dependsOnProductId) {
  auto read = db().run({}, [preSaleId = std::move(preSaleId), productId = std::move(dependsOnProductId)](
                               DatabaseSession& session) {
    return comanda_statements::blockedDependants(session, preSaleId, productId);
  });
  co_return co_await std::move(read);
}

Task<std::vector<Comanda>> ComandasDao::releaseBlockedComandas(std::string preSaleId, std::string dependsOnProductId) {
  auto job = [preSaleId = std::move(preSaleId), productId = std::move(dependsOnProductId)](DatabaseSession& session) {
    const std::vector<Comanda> holders = comanda_statements::holdingProduct(session, preSaleId, productId);
    if (holders.empty()) return std::vector<Comanda>{};
    for (const Comanda& holder : holders) {
      if (!comanda_statements::isDone(holder.status)) return std::vector<Comanda>{};
    }
    std::vector<Comanda> released = comanda_statements::blockedDependants(session, preSaleId, productId);
    for (const Comanda& comanda : released) {
      comanda_statements::changeStatusChecked(session, comanda.id, ComandaStatus::pendiente);
    }
    return released;
  };
  auto release = db().runInTransaction({"comandas"}, std::move(job));
  co_return co_await std::move(release);
}

}  // namespace tarvex
