// SPDX-License-Identifier: MIT
#include "data/daos/areas_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {
namespace {

constexpr const char* kNewestFirst = "created_at DESC";

}  // namespace

Stream<std::vector<Area>> AreasDao::watchAllAreas() {
  return watchQuery<std::vector<Area>>(db(), {"areas"}, [](DatabaseSession& session) {
    return rowsAs<Area>(session.select("SELECT * FROM areas ORDER BY created_at DESC"));
  });
}

Task<std::vector<Area>> AreasDao::getAllAreas() {
  auto read = db().areas().selectWhere({}, {}, kNewestFirst);
  co_return rowsAs<Area>(co_await std::move(read));
}

Task<std::optional<Area>> AreasDao::getAreaById(std::string id) {
  auto read = selectById(db().areas(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::vector<Area>> AreasDao::getActiveAreas() {
  auto read = db().areas().selectWhere("active = 1", {}, "name ASC");
  co_return rowsAs<Area>(co_await std::move(read));
}

Task<std::string> AreasDao::createArea(AreasCompanion values) {
  auto insert = insertWithId(db().areas(), std::move(values));
  co_return co_await std::move(insert);
}

Task<bool> AreasDao::updateArea(AreasCompanion values) {
  auto update = updateById(db().areas(), std::move(values), "updateArea");
  co_return co_await std::move(update);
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
