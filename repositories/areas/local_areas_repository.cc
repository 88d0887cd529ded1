// SPDX-License-Identifier: MIT
#include "repositories/areas/local_areas_repository.h"

#include <utility>

namespace tarvex {
namespace {

// Writes areas to this device's database and describes each change for the other terminals. The
// writes go through writes_, which gets the row values together with the change to hand over; for
// a create or an update, payloadOf builds that change's JSON. The methods return localSuccess or
// nothing at all, so a failed write can reach the caller only as an exception.
Json payloadOf(const Area& area, const std::string& id) {
  return Json{{"id", id},
              {"name", area.name},
              {"description", orNull(area.description)},
              {"iconCode", orNull(area.iconCode)},
              {"colorValue", orNull(area.colorValue)},
              {"active", area.active}};
}

}  // namespace

Task<CommandResult> LocalAreasRepository::create(Area area) {
  AreasCompanion values{.name = area.name,
                        .description = area.description,
                        .iconCode = area.iconCode,
                        .colorValue = area.colorValue,
                        .active = area.active};
  // An empty id stays unset in the companion instead of being written as an empty key. The
  // callback below therefore takes the id from the stored row, since area.id may be empty.
  if (!area.id.empty()) values.id = area.id;
  auto writing = writes_.create(std::move(values), [area](const Area& stored) {
    return StoredChanges{storedRow(false, "area", stored.id, payloadOf(area, stored.id),
                                   ChangeAudit{.action = AuditAction::create, .details = area.name})};
  });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalAreasRepository::update(Area area, std::optional<std::string>) {
  // An id without a row: nothing to tell other terminals.
  auto writing = writes_.update(AreasCompanion{.id = area.id,
                                               .name = area.name,
                                               .description = area.description,
                                               .iconCode = area.iconCode,
                                               .colorValue = area.colorValue,
                                               .active = area.active,
                                               .createdAt = area.createdAt,
                                               .updatedAt = area.updatedAt},
                                "updateArea", [area](const Area&) {
                                  // Built from the given area, whose id is known here. The two
                                  // times go into the row but not into the payload.
                                  return StoredChanges{
                                      storedRow(true, "area", area.id, payloadOf(area, area.id),
                                                ChangeAudit{.action = AuditAction::update, .details = area.name})};
                                });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalAreasRepository::deleteById(std::string areaId) {
  // The id is used in two arguments, so neither moves it: their order of evaluation is
  // unspecified, and the other could read an emptied string.
  auto writing = writes_.remove(areaId, {storedDelete("area", areaId)}, &AreasDao::deleteAreaOn,
                                {"areas", "user_areas", "products"});
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
