// SPDX-License-Identifier: MIT
#include "data/daos/comandas_dao.h"

#include <stdexcept>
#include <utility>

#include "core/utils/uuid.h"
#include "data/daos/comandas_dao_statements.h"
#include "data/enums/enum_support.h"
#include "data/tables/comanda_items.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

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
  auto read = db().run({}, [id = std::move(id)](DatabaseSession& session) {
    return comanda_statements::findComanda(session, id);
  });
  co_return co_await std::move(read);
}

Task<void> ComandasDao::updateComandaStatus(std::string id, ComandaStatus status, bool force) {
  if (force) {
    auto update = db().run({"comandas"}, [id = std::move(id), status](DatabaseSession& session) {
      comanda_statements::setStatus(session, id, status);
    });
    co_await std::move(update);
    co_return;
  }
  auto change = db().run({"comandas"}, [id = std::move(id), status](DatabaseSession& session) {
    comanda_statements::changeStatusChecked(session, id, status);
  });
  co_await std::move(change);
}

Task<void> ComandasDao::cancelComanda(std::string id, std::optional<std::string> reason, bool force) {
  auto job = [id = std::move(id), reason = std::move(reason), force](DatabaseSession& session) {
    if (!force) {
      const Comanda current = comanda_statements::requireComanda(session, id);
      if (!comanda_statements::isChangeable(current.status)) {
        throw std::runtime_error("No se puede cancelar una comanda en estado " +
                                 std::string(enumName(current.status)));
      }
    }
    comanda_statements::writeComanda(session, id,
                                     ComandasCompanion{.status = ComandaStatus::cancelado,
                                                       .cancellationReason = reason,
                                                       .updatedAt = std::optional<DateTime>(DateTime::now())});
  };
  auto cancel = db().run({"comandas"}, std::move(job));
  co_await std::move(cancel);
}

Task<void> ComandasDao::updateComandaSendStrategy(std::string id, ComandaStatus status,
                                                  std::optional<std::string> dependsOnProductId) {
  auto job = [id = std::move(id), status, dependsOn = std::move(dependsOnProductId)](DatabaseSession& session) {
    const Comanda current = comanda_statements::requireComanda(session, id);
    if (!comanda_statements::isChangeable(current.status)) {
      throw std::runtime_error("No se puede cambiar la marcha de una comanda en estado " +
                               std::string(enumName(current.status)));
    }
    if (status != current.status) comanda_statements::validateStatusTransition(current.status, status);
    comanda_statements::writeComanda(session, id,
                                     ComandasCompanion{.status = status,
                                                       .dependsOnProductId = dependsOn,
                                                       .updatedAt = std::optional<DateTime>(DateTime::now())});
  };
  auto change = db().run({"comandas"}, std::move(job));
  co_await std::move(change);
}

Task<int> ComandasDao::deleteComanda(std::string id) {
  // The items go by the cascade; their watchers hear of it too.
  auto remove = db().customUpdate("DELETE FROM comandas WHERE id = ?", {std::move(id)}, {"comandas", "comanda_items"});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
