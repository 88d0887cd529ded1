// SPDX-License-Identifier: MIT
#include "data/daos/areas_dao.h"

#include <utility>

#include "data/daos/catalog_dao_steps.h"

namespace tarvex {

template class CatalogDao<AreasTable>;

Task<std::vector<Area>> AreasDao::getActiveAreas() {
  auto read = db().areas().selectWhere("active = 1", {}, "name ASC");
  co_return rowsAs<Area>(co_await std::move(read));
}

int AreasDao::deleteAreaOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  if (!session.select("SELECT 1 FROM comandas WHERE area_id = ? LIMIT 1", args).empty()) {
    throw Refusal(RefusalKind::areaInUse);
  }
  return session.execute("DELETE FROM areas WHERE id = ?", args);
}

Task<int> AreasDao::deleteArea(std::string id) {
  auto remove = db().run({"areas", "user_areas", "products"},
                         [id = std::move(id)](DatabaseSession& session) { return deleteAreaOn(session, id); });
  co_return co_await std::move(remove);
}

}  // namespace tarvex
