// SPDX-License-Identifier: MIT
#include "data/daos/comandas_dao.h"

#include <stdexcept>
#include <utility>

#include "data/daos/comandas_dao_statements.h"
#include "data/enums/enum_support.h"
#include "data/sqlite/transaction.h"
#include "data/tables/comanda_items.h"
#include "data/tables/table_writes.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

// The whole number of a one-value result, or none when it is NULL.
std::optional<std::int64_t> wholeOrNone(const std::vector<sqlite::QueryRow>& rows) {
  // A MAX without GROUP BY yields exactly one row even when no row matches, and its value is then
  // NULL. A statement that can return no rows must not be read through here: at(0) would throw
  // std::out_of_range.
  const sqlite::SqlValue& value = rows.at(0).at(0);
  if (sqlite::isNull(value)) return std::nullopt;
  return std::get<std::int64_t>(value);
}

// The requested number when no order of the working turn holds it, else the
// turn's highest plus 1 (1 for the first). Two orders of the turn already
// sharing the requested number fail the single-row read.
std::int64_t resolveTurnNumber(DatabaseSession& session, std::optional<std::int64_t> requested,
                               const std::string& workingTurnId) {
  // Only a requested number is looked up. With numbers 1 to 7 and 9 stored for the turn, a request
  // for 8 or 12 is kept, while a request for 7 falls through to the maximum and becomes 10. Gaps
  // are therefore never filled unless a caller asks for them.
  if (requested) {
    const sqlite::SqlValue args[] = {workingTurnId, *requested};
    if (!singleRowOrNone(session.select("SELECT id FROM comandas WHERE working_turn_id = ? AND turn_number = ?", args))) {
      return *requested;
    }
  }
  const sqlite::SqlValue args[] = {workingTurnId};
  const std::optional<std::int64_t> top =
      wholeOrNone(session.select("SELECT MAX(turn_number) FROM comandas WHERE working_turn_id = ?", args));
  // MAX is NULL for a turn without numbered orders, which is what makes the first one 1.
  return top ? *top + 1 : 1;
}

// The area's highest priority plus 1, whatever the orders' status or turn; 0 for its first.
std::int64_t nextPriority(DatabaseSession& session, const std::string& areaId) {
  const sqlite::SqlValue args[] = {areaId};
  const std::optional<std::int64_t> top =
      wholeOrNone(session.select("SELECT MAX(priority) FROM comandas WHERE area_id = ?", args));
  // Counting starts at 0 here, unlike turn numbers: priorities 0, 1 and 2 in an area give 3 next.
  return top ? *top + 1 : 0;
}

// Checks the values as the caller gave them and only then lets the session's stamps fill in client
// defaults; swapping the two steps would make the check see filled columns. It notes no table
// itself, since createComandaOn does so once for all its inserts.
template <class Companion>
void insertChecked(DatabaseSession& session, const TableInfo& table, const Companion& values) {
  ColumnValues columns = values.toColumns();
  checkIntegrity(table, columns, true, [&] { return values.toString(); });
  addClientDefaults(table, columns, session.stamps());
  insertRow(session, table, columns);
}

}  // namespace

// Pendiente and bloqueado can go back and forth, and cancelado is reached only from these two.
// Once in enPreparacion an order moves only forward, to listo and then entregado. A status is
// never allowed to follow itself, so callers that may keep the status have to skip this test.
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
  // Reached only by a value outside the enumerators; such a value allows no move.
  return false;
}

Task<std::string> ComandasDao::createComanda(std::string areaId, std::vector<ComandaItemInput> items,
                                             std::string preSaleId, ComandaStatus status, std::string workingTurnId,
                                             CreateComandaOptions options) {
  // The id has to be settled before options is moved into the job; createComandaOn then finds it
  // set and makes no second one.
  if (!options.id) options.id = db().stamps().newId();
  auto job = [areaId = std::move(areaId), items = std::move(items), preSaleId = std::move(preSaleId), status,
              workingTurnId = std::move(workingTurnId), options = std::move(options)](DatabaseSession& session) {
    return createComandaOn(session, areaId, items, preSaleId, status, workingTurnId, options);
  };
  auto create = db().runInTransaction({"comandas", "comanda_items"}, std::move(job));
  co_return co_await std::move(create);
}

std::string ComandasDao::createComandaOn(DatabaseSession& session, const std::string& areaId,
                                         const std::vector<ComandaItemInput>& items, const std::string& preSaleId,
                                         ComandaStatus status, const std::string& workingTurnId,
                                         const CreateComandaOptions& options) {
  // The savepoint spans the number lookups and all inserts, so the maxima read belong with the row
  // written from them. Any exception skips the release and the noting of tables at the end.
  sqlite::Savepoint creating(session.connection(), "create_comanda");
  std::string id = options.id ? *options.id : session.stamps().newId();
  const std::int64_t turnNumber = resolveTurnNumber(session, options.turnNumber, workingTurnId);
  // A given priority is taken as it is, even when another order of the area has it; only turn
  // numbers are checked for being held.
  const std::int64_t priority = options.priority ? *options.priority : nextPriority(session, areaId);
  // The comanda goes in before its items, because they carry its id and depend on its row.
  insertChecked(session, comandasTableInfo(),
                ComandasCompanion::insert(areaId, preSaleId, workingTurnId, status,
                                          {.id = id,
                                           .saleId = options.saleId,
                                           .dependsOnProductId = options.dependsOnProductId,
                                           .turnNumber = std::optional<std::int64_t>(turnNumber),
                                           .priority = priority,
                                           .createdAt = session.stamps().now()}));
  // An empty list stores the comanda without items.
  for (const ComandaItemInput& item : items) {
    insertChecked(session, comandaItemsTableInfo(),
                  ComandaItemsCompanion::insert(id, item.productId, item.quantity,
                                                {.notes = item.notes, .cartItemId = item.cartItemId}));
  }
  creating.release();
  session.noteWrites({"comandas", "comanda_items"});
  return id;
}

Task<std::optional<Comanda>> ComandasDao::getComandaById(std::string id) {
  return runForKey(std::move(id), getComandaByIdOn);
}

std::optional<Comanda> ComandasDao::getComandaByIdOn(DatabaseSession& session, const std::string& id) {
  return comanda_statements::findComanda(session, id);
}

Task<void> ComandasDao::updateComandaStatus(std::string id, ComandaStatus status, bool force) {
  auto change = db().run({"comandas"}, [id = std::move(id), status, force](DatabaseSession& session) {
    updateComandaStatusOn(session, id, status, force);
  });
  co_await std::move(change);
}

// With force the status is set directly, so a move such as listo back to pendiente can be written;
// otherwise it goes through the checked change. The tables are noted here as well as in
// updateComandaStatus, so that a job calling this form directly also announces its write.
void ComandasDao::updateComandaStatusOn(DatabaseSession& session, const std::string& id, ComandaStatus status,
                                        bool force) {
  if (force) {
    comanda_statements::setStatus(session, id, status);
  } else {
    comanda_statements::changeStatusChecked(session, id, status);
  }
  session.noteWrites({"comandas"});
}

Task<void> ComandasDao::cancelComanda(std::string id, std::optional<std::string> reason, bool force) {
  auto cancel = db().run({"comandas"}, [id = std::move(id), reason = std::move(reason), force](
                                           DatabaseSession& session) { cancelComandaOn(session, id, reason, force); });
  co_await std::move(cancel);
}

void ComandasDao::cancelComandaOn(DatabaseSession& session, const std::string& id,
                                  const std::optional<std::string>& reason, bool force) {
  // Force skips the lookup as well as the status check, so the refusal that names the current
  // status can come only from an unforced call.
  if (!force) {
    const Comanda current = comanda_statements::requireComanda(session, id);
    if (!comanda_statements::isChangeable(current.status)) {
      throw Refusal(RefusalKind::comandaNotCancellable, {std::string(enumName(current.status))});
    }
  }
  comanda_statements::writeComanda(session, id,
                                   ComandasCompanion{.status = ComandaStatus::cancelado,
                                                     .cancellationReason = reason,
                                                     .updatedAt = std::optional<DateTime>(session.stamps().now())});
  session.noteWrites({"comandas"});
}

Task<void> ComandasDao::updateComandaSendStrategy(std::string id, ComandaStatus status,
                                                  std::optional<std::string> dependsOnProductId) {
  auto change = db().run({"comandas"}, [id = std::move(id), status, dependsOn = std::move(dependsOnProductId)](
                                           DatabaseSession& session) {
    updateComandaSendStrategyOn(session, id, status, dependsOn);
  });
  co_await std::move(change);
}

// Two separate tests guard the write: the current status must still be changeable, and a different
// target must be a valid transition from it. Both come before the write, so a refusal leaves the
// row as it was.
void ComandasDao::updateComandaSendStrategyOn(DatabaseSession& session, const std::string& id, ComandaStatus status,
                                              const std::optional<std::string>& dependsOnProductId) {
  const Comanda current = comanda_statements::requireComanda(session, id);
  if (!comanda_statements::isChangeable(current.status)) {
    throw Refusal(RefusalKind::comandaSendStrategyLocked, {std::string(enumName(current.status))});
  }
  // An unchanged status skips the validation, since no status may follow itself. This lets a
  // bloqueado order change the product it waits for while staying bloqueado.
  if (status != current.status) comanda_statements::validateStatusTransition(current.status, status);
  // Status and awaited product go in one write, so neither is stored without the other.
  comanda_statements::writeComanda(session, id,
                                   ComandasCompanion{.status = status,
                                                     .dependsOnProductId = dependsOnProductId,
                                                     .updatedAt = std::optional<DateTime>(session.stamps().now())});
  session.noteWrites({"comandas"});
}

Task<int> ComandasDao::deleteComanda(std::string id) {
  // The items go by the cascade; their watchers hear of it too.
  auto remove = db().customUpdate("DELETE FROM comandas WHERE id = ?", {std::move(id)}, {"comandas", "comanda_items"});
  co_return co_await std::move(remove);
}

// An unknown id gives 0 and no refusal, and both tables are noted even then. SQLite's change count
// leaves out rows removed by a cascade, so the items do not show in the result.
int ComandasDao::deleteComandaOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  const int deleted = session.execute("DELETE FROM comandas WHERE id = ?", key);
  session.noteWrites({"comandas", "comanda_items"});
  return deleted;
}

}  // namespace tarvex
