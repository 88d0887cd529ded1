// SPDX-License-Identifier: MIT
// ComandasDao: the queue order of an area's kitchen orders.
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "data/daos/comandas_dao.h"
#include "data/daos/comandas_dao_statements.h"

namespace tarvex {
namespace {

// Renumbers an area's queue of kitchen orders and sets single priorities. A reorder reads the
// area's rows in board order, works out the final sequence as indexes into that list, then walks
// it counting from 0 and writes only the rows whose stored number differs. The placed flag, set as
// requested ids are taken, tells the second pass which orders are left to append. The numbering
// relies on the rows read at the start, so read and writes belong in one transaction: the Task
// form asks for it, a caller of the worker-side form provides it.
struct QueuedComanda {
  std::string id;
  std::int64_t priority = 0;
  bool placed = false;
};

std::vector<QueuedComanda> areaQueue(DatabaseSession& session, const std::string& areaId) {
  const sqlite::SqlValue args[] = {areaId};
  std::vector<QueuedComanda> queue;
  for (const auto& row : session.select(
           "SELECT id, priority FROM comandas WHERE area_id = ? ORDER BY " + comanda_statements::boardOrder(), args)) {
    queue.push_back({std::get<std::string>(row.at("id")), std::get<std::int64_t>(row.at("priority"))});
  }
  return queue;
}

// The given ids of the area first, each once, then the rest in board order.
std::vector<std::size_t> finalOrder(std::vector<QueuedComanda>& queue, const std::vector<std::string>& orderedIds) {
  std::unordered_map<std::string, std::size_t> indexOf;
  // The index covers this area's rows only, which is why an id from another area is not found
  // below and is skipped like an unknown one.
  for (std::size_t i = 0; i < queue.size(); ++i) indexOf.emplace(queue[i].id, i);
  std::vector<std::size_t> order;
  order.reserve(queue.size());
  for (const std::string& id : orderedIds) {
    const auto found = indexOf.find(id);
    // A repeated id would take two places and push every later order one further.
    if (found == indexOf.end() || queue[found->second].placed) continue;
    queue[found->second].placed = true;
    order.push_back(found->second);
  }
  // With A, B, C queued and C, X, C requested, C is taken once and X is unknown; this pass adds A
  // and B, giving the indexes 2, 0, 1.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (!queue[i].placed) order.push_back(i);
  }
  return order;
}

}  // namespace

Task<int> ComandasDao::updateComandaPriority(std::string id, std::int64_t priority) {
  auto update = db().run({"comandas"}, [id = std::move(id), priority](DatabaseSession& session) {
    return updateComandaPriorityOn(session, id, priority);
  });
  co_return co_await std::move(update);
}

// Neighbours are not moved, so two orders of an area can end with the same number; board order
// then puts the newer one first.
int ComandasDao::updateComandaPriorityOn(DatabaseSession& session, const std::string& id, std::int64_t priority) {
  const int changed = comanda_statements::setPriority(session, id, priority);
  session.noteWrites({"comandas"});
  return changed;
}

std::vector<ComandaPriorityChange> ComandasDao::reorderComandasInAreaOn(DatabaseSession& session,
                                                                        const std::string& areaId,
                                                                        const std::vector<std::string>& orderedIds) {
  std::vector<QueuedComanda> queue = areaQueue(session, areaId);
  std::vector<ComandaPriorityChange> changes;
  std::int64_t position = 0;
  for (const std::size_t index : finalOrder(queue, orderedIds)) {
    const QueuedComanda& comanda = queue[index];
    // Skipping equal numbers also leaves updated_at alone, since setPriority stamps it. Stored
    // priorities 0, 4, 5 with no ids requested keep the first row and rewrite the others to 1 and
    // 2.
    if (comanda.priority != position) {
      comanda_statements::setPriority(session, comanda.id, position);
      changes.push_back({comanda.id, position});
    }
    ++position;
  }
  session.noteWrites({"comandas"});
  return changes;
}

Task<std::vector<ComandaPriorityChange>> ComandasDao::reorderComandasInArea(std::string areaId,
                                                                            std::vector<std::string> orderedComandaIds) {
  auto job = [areaId = std::move(areaId), orderedIds = std::move(orderedComandaIds)](DatabaseSession& session) {
    return reorderComandasInAreaOn(session, areaId, orderedIds);
  };
  // One transaction for all rows: a failure halfway would otherwise leave new numbers mixed with
  // old ones.
  auto reorder = db().runInTransaction({"comandas"}, std::move(job));
  co_return co_await std::move(reorder);
}

}  // namespace tarvex
