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

Task<int> AreasDao::deleteArea(std::string id) {
  // None: kitchen orders name the area, and it stays.
  auto job = [id = std::move(id)](DatabaseSession& session) -> std::optional<int> {
    const sqlite::SqlValue args[] = {id};
    if (!session.select("SELECT 1 FROM comandas WHERE area_id = ? LIMIT 1", args).empty()) return std::nullopt;
    return session.execute("DELETE FROM areas WHERE id = ?", args);
  };
  auto remove = db().run({"areas", "user_areas", "products"}, std::move(job));
  const std::optional<int> deleted = co_await std::move(remove);
  if (!deleted) throw Refusal(RefusalKind::areaInUse);
  co_return *deleted;
}

}  // namespace tarvex
