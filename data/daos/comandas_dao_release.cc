// SPDX-License-Identifier: MIT
// ComandasDao: the orders of a pre-sale by the product they hold or wait for,
// and the release of the ones blocked on a product.
#include <utility>

#include "data/daos/comandas_dao.h"
#include "data/daos/comandas_dao_statements.h"
#include "data/sqlite/transaction.h"

namespace tarvex {

// Answers which orders of a pre-sale hold a product or wait for it, and frees the waiting ones
// once every holder is done. A release reads the holders, gives up at the first unfinished one,
// then reads the blocked orders and moves each to "pendiente" through the checked status change.
// The form that takes an order repeats this for the product of each of its items. The rounds share
// no list of what is free: each reads the statuses again and so sees what earlier rounds wrote.
std::vector<Comanda> ComandasDao::getComandasByPreSaleAndProductOn(DatabaseSession& session,
                                                                   const std::string& preSaleId,
                                                                   const std::string& productId) {
  return comanda_statements::holdingProduct(session, preSaleId, productId);
}

Task<std::vector<Comanda>> ComandasDao::getComandasByPreSaleAndProduct(std::string preSaleId, std::string productId) {
  auto read = db().run({}, [preSaleId = std::move(preSaleId), productId = std::move(productId)](
                               DatabaseSession& session) {
    return getComandasByPreSaleAndProductOn(session, preSaleId, productId);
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
    return releaseBlockedComandasOn(session, preSaleId, productId);
  };
  auto release = db().runInTransaction({"comandas"}, std::move(job));
  co_return co_await std::move(release);
}

std::vector<Comanda> ComandasDao::releaseBlockedComandasOn(DatabaseSession& session, const std::string& preSaleId,
                                                           const std::string& dependsOnProductId) {
  const std::vector<Comanda> holders = comanda_statements::holdingProduct(session, preSaleId, dependsOnProductId);
  // Without this test the loop below would pass on an empty list and release orders although no
  // order holds the product.
  if (holders.empty()) return {};
  for (const Comanda& holder : holders) {
    // One open holder is enough to stop: with one "listo" and one "enPreparacion" nothing is
    // released.
    if (!comanda_statements::isDone(holder.status)) return {};
  }
  // Opened after the checks, which only read, so the early returns above need no savepoint.
  sqlite::Savepoint releasing(session.connection(), "release_comandas");
  // Has to be read before the loop: the query asks for "bloqueado" and would no longer find these
  // orders once their status has changed.
  std::vector<Comanda> released = comanda_statements::blockedDependants(session, preSaleId, dependsOnProductId);
  for (const Comanda& comanda : released) {
    comanda_statements::changeStatusChecked(session, comanda.id, ComandaStatus::pendiente);
  }
  releasing.release();
  session.noteWrites({"comandas"});
  return released;
}

std::vector<Comanda> ComandasDao::releaseBlockedByComandaOn(DatabaseSession& session, const std::string& preSaleId,
                                                            const std::string& comandaId) {
  // Encloses the savepoint of each round, so a refusal at a later product also takes back what
  // earlier products released.
  sqlite::Savepoint releasing(session.connection(), "release_dependants");
  std::vector<Comanda> released;
  for (const ComandaItem& item : getComandaItemsOn(session, comandaId)) {
    // The loop keeps the returned list alive until it ends, so its orders can be moved out. Two
    // items of the same product run the release twice, and the second round finds nothing left to
    // add.
    for (Comanda& order : releaseBlockedComandasOn(session, preSaleId, item.productId)) {
      released.push_back(std::move(order));
    }
  }
  releasing.release();
  return released;
}

}  // namespace tarvex
