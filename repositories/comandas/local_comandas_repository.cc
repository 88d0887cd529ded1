// SPDX-License-Identifier: MIT
#include "repositories/comandas/local_comandas_repository.h"

#include <utility>

namespace tarvex {

Task<std::string> LocalComandasRepository::createComanda(std::string areaId,
                                                         std::optional<std::string> dependsOnProductId,
                                                         std::vector<ComandaItemInput> items, std::string preSaleId,
                                                         ComandaStatus status, std::string workingTurnId) {
  return dao_->createComanda(std::move(areaId), std::move(items), std::move(preSaleId), status,
                             std::move(workingTurnId), {.dependsOnProductId = std::move(dependsOnProductId)});
}

Task<void> LocalComandasRepository::updateComandaStatus(std::string comandaId, ComandaStatus status) {
  return dao_->updateComandaStatus(std::move(comandaId), status, /*force=*/false);
}

Task<void> LocalComandasRepository::cancelComanda(std::string comandaId, std::string reason) {
  return dao_->cancelComanda(std::move(comandaId), std::move(reason), /*force=*/false);
}

Task<void> LocalComandasRepository::updateComandaSendStrategy(std::string comandaId, ComandaStatus status,
                                                              std::optional<std::string> dependsOnProductId) {
  return dao_->updateComandaSendStrategy(std::move(comandaId), status, std::move(dependsOnProductId));
}

Task<std::optional<std::string>> LocalComandasRepository::updateComandaItemNotes(
    std::optional<std::string> cartItemId, std::string comandaId, std::optional<std::string> notes,
    std::string productId) {
  return dao_->updateComandaItemNotes(std::move(comandaId), std::move(productId), std::move(notes),
                                      std::move(cartItemId));
}

Task<std::vector<Comanda>> LocalComandasRepository::releaseBlockedComandas(std::string preSaleId,
                                                                           std::string productId) {
  return dao_->releaseBlockedComandas(std::move(preSaleId), std::move(productId));
}

Task<std::vector<ComandaPriorityChange>> LocalComandasRepository::reorderComandasInArea(
    std::string areaId, std::vector<std::string> orderedIds) {
  return dao_->reorderComandasInArea(std::move(areaId), std::move(orderedIds));
}

Task<std::optional<Comanda>> LocalComandasRepository::getById(std::string comandaId) {
  return dao_->getComandaById(std::move(comandaId));
}

Task<std::vector<Comanda>> LocalComandasRepository::getAll() { return dao_->getAllComandas(); }

Task<std::vector<ComandaItem>> LocalComandasRepository::getComandaItems(std::string comandaId) {
  return dao_->getComandaItems(std::move(comandaId));
}

Task<std::vector<Comanda>> LocalComandasRepository::getComandasByPreSaleId(std::string preSaleId) {
  return dao_->getComandasByPreSaleId(std::move(preSaleId));
}

Task<std::vector<Comanda>> LocalComandasRepository::getComandasByPreSaleAndCartItem(std::string preSaleId,
                                                                                    std::string cartItemId,
                                                                                    std::string productId,
                                                                                    bool includeLegacy) {
  return dao_->getComandasByPreSaleAndCartItem(std::move(preSaleId), std::move(cartItemId), std::move(productId),
                                               includeLegacy);
}

Task<int> LocalComandasRepository::getPendingComandasCountByWorkingTurn(std::string workingTurnId) {
  return dao_->getPendingComandasCountByWorkingTurn(std::move(workingTurnId));
}

Stream<std::vector<Comanda>> LocalComandasRepository::watchActiveComandasByAreas(std::vector<std::string> areaIds) {
  return dao_->watchActiveComandasByAreas(std::move(areaIds));
}

Stream<std::vector<ComandaWithItems>> LocalComandasRepository::watchComandasWithItemsByAreas(
    std::vector<std::string> areaIds, std::optional<ComandaStatus> status, std::optional<std::string> workingTurnId) {
  return dao_->watchComandasWithItemsByAreas(std::move(areaIds), status, std::move(workingTurnId));
}

Stream<std::vector<ComandaWithItems>> LocalComandasRepository::watchComandasWithItemsByPreSale(
    std::string preSaleId) {
  return dao_->watchComandasWithItemsByPreSale(std::move(preSaleId));
}

Stream<std::vector<ComandaHistoryEntry>> LocalComandasRepository::watchComandasHistory(
    std::optional<std::string> areaId, std::optional<DateTime> endTime, std::optional<DateTime> startTime,
    std::optional<ComandaStatus> status) {
  return dao_->watchComandasHistory(
      {.areaId = std::move(areaId), .endDate = endTime, .startDate = startTime, .status = status});
}

}  // namespace tarvex
