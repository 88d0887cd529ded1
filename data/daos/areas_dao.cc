// SPDX-License-Identifier: MIT
#include "data/daos/areas_dao.h"

#include <string>
#include <utility>

#include "data/daos/catalog_dao_steps.h"

namespace tarvex {

template class CatalogDao<AreasTable>;

std::vector<Area> AreasDao::getAllAreasOn(DatabaseSession& session) {
  return allRowsOn<Area>(session, areasTableInfo(), kListOrder);
}

std::vector<Area> AreasDao::getActiveAreasOn(DatabaseSession& session) {
  return rowsAs<Area>(session.select("SELECT * FROM areas WHERE active = 1 ORDER BY name ASC"));
}

Task<std::vector<Area>> AreasDao::getActiveAreas() {
  auto read = db().run({}, [](DatabaseSession& session) { return getActiveAreasOn(session); });
  co_return co_await std::move(read);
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
