// SPDX-License-Identifier: MIT
#include "data/daos/comandas_dao.h"

#include <stdexcept>
#include <utility>

#include "core/utils/uuid.h"
#include "data/enums/enum_support.h"
#include "data/tables/comanda_items.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

void validateStatusTransition(ComandaStatus from, ComandaStatus to) {
  if (isAllowedStatusTransition(from, to)) return;
  throw std::runtime_error("Transición de estado no válida: " + std::string(enumName(from)) + " → " +
                           std::string(enumName(to)));
}

bool isChangeable(ComandaStatus status) {
  return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado;
}

// The whole number of a one-value result, or none when it is NULL.
std::optional<std::int64_t> wholeOrNone(const std::vector<sqlite::QueryRow>& rows) {
  const sqlite::SqlValue& value = rows.at(0).at(0);
  if (sqlite::isNull(value)) return std::nullopt;
  return std::get<std::int64_t>(value);
}

}  // namespace

bool isAllowedStatusTransition(ComandaStatus from, ComandaStatus to) noexcept {
  using S = ComandaStatus;
  switch (from) {
    case S::pendiente:
      return to == S::enPreparacion || to == S::cancelado || to == S::bloqueado;
    case S::bloqueado:
      return to == S::pendiente || to == S::cancelado;
    case S::enPreparacion:
      return to == S::listo;
    case S::listo:
      return to == S::entregado;
    case S::entregado:
    case S::cancelado:
      return false;
  }
  return false;
}

Task<std::string> ComandasDao::createComanda(std::string areaId, std::vector<ComandaItemInput> items,
                                             std::string preSaleId, ComandaStatus status, std::string workingTurnId,
                                             CreateComandaOptions options) {
  auto block = [&]() {
    return createInTransaction(areaId, items, preSaleId, status, workingTurnId, options);
  };
  auto transaction = db().transaction(block);
  co_return co_await std::move(transaction);
}

Task<std::string> ComandasDao::createInTransaction(std::string areaId, std::vector<ComandaItemInput> items,
                                                   std::string preSaleId, ComandaStatus status,
                                                   std::string workingTurnId, CreateComandaOptions options) {
  const std::string id = options.id ? *options.id : generateUuid();
  auto resolve = resolveTurnNumber(options.turnNumber, workingTurnId);
  const std::int64_t turnNumber = co_await std::move(resolve);
  std::int64_t priority = 0;
  if (options.priority) {
    priority = *options.priority;
  } else {
    auto highest = db().customSelect("SELECT MAX(priority) FROM comandas WHERE area_id = ?", {areaId});
    const std::optional<std::int64_t> top = wholeOrNone(co_await std::move(highest));
    priority = top ? *top + 1 : 0;
  }
  auto insert = db().comandas().insert(ComandasCompanion::insert(
      std::move(areaId), std::move(preSaleId), std::move(workingTurnId), status,
      {.id = id,
       .saleId = std::move(options.saleId),
       .dependsOnProductId = std::move(options.dependsOnProductId),
       .turnNumber = std::optional<std::int64_t>(turnNumber),
       .priority = priority}));
  co_await std::move(insert);
  for (ComandaItemInput& item : items) {
    auto insertItem = db().comandaItems().insert(ComandaItemsCompanion::insert(
        id, std::move(item.productId), item.quantity,
        {.notes = std::move(item.notes), .cartItemId = std::move(item.cartItemId)}));
    co_await std::move(insertItem);
  }
  co_return id;
}

Task<std::int64_t> ComandasDao::resolveTurnNumber(std::optional<std::int64_t> requested, std::string workingTurnId) {
  if (requested) {
    auto taken = db().customSelect("SELECT id FROM comandas WHERE working_turn_id = ? AND turn_number = ?",
                                   {workingTurnId, *requested});
    if (!singleRowOrNone(co_await std::move(taken))) co_return *requested;
  }
  auto highest = db().customSelect("SELECT MAX(turn_number) FROM comandas WHERE working_turn_id = ?", {workingTurnId});
  const std::optional<std::int64_t> top = wholeOrNone(co_await std::move(highest));
  co_return top ? *top + 1 : 1;
}

Task<std::optional<Comanda>> ComandasDao::getComandaById(std::string id) {
  auto read = db().comandas().selectWhere("id = ?", {std::move(id)});
  auto row = singleRowOrNone(co_await std::move(read));
  if (!row) co_return std::nullopt;
  co_return Comanda::fromRow(*row);
}

Task<Comanda> ComandasDao::requireComanda(std::string id) {
  auto read = getComandaById(id);
  std::optional<Comanda> comanda = co_await std::move(read);
  if (!comanda) throw std::runtime_error("Comanda no encontrada: " + id);
  co_return std::move(*comanda);
}

Task<void> ComandasDao::updateComandaStatus(std::string id, ComandaStatus status, bool force) {
  if (!force) {
    auto read = requireComanda(id);
    const Comanda current = co_await std::move(read);
    validateStatusTransition(current.status, status);
  }
  auto update = db().comandas().update(
      ComandasCompanion{.status = status, .updatedAt = std::optional<DateTime>(DateTime::now())}, "id = ?",
      {std::move(id)});
  co_await std::move(update);
}

Task<void> ComandasDao::cancelComanda(std::string id, std::optional<std::string> reason, bool force) {
  if (!force) {
    auto read = requireComanda(id);
    const Comanda current = co_await std::move(read);
    if (!isChangeable(current.status)) {
      throw std::runtime_error("No se puede cancelar una comanda en estado " + std::string(enumName(current.status)));
    }
  }
  auto update = db().comandas().update(ComandasCompanion{.status = ComandaStatus::cancelado,
                                                         .cancellationReason = std::move(reason),
                                                         .updatedAt = std::optional<DateTime>(DateTime::now())},
                                       "id = ?", {std::move(id)});
  co_await std::move(update);
}

}  // namespace tarvex
