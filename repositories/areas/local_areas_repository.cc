// SPDX-License-Identifier: MIT
#include "repositories/areas/local_areas_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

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
  if (!area.id.empty()) values.id = area.id;
  auto insert = dao_->createArea(std::move(values));
  const std::string id = co_await std::move(insert);
  co_await handOverLogged(interceptor_->onOperation(Operation::make(OperationType::create, "area", id, payloadOf(area, id))),
                          "area create");
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalAreasRepository::update(Area area, std::optional<std::string>) {
  auto write = dao_->updateArea(AreasCompanion{.id = area.id,
                                               .name = area.name,
                                               .description = area.description,
                                               .iconCode = area.iconCode,
                                               .colorValue = area.colorValue,
                                               .active = area.active,
                                               .createdAt = area.createdAt,
                                               .updatedAt = area.updatedAt});
  // An id without a row: nothing to tell other terminals.
  if (co_await std::move(write)) {
    co_await handOverLogged(
        interceptor_->onOperation(Operation::make(OperationType::update, "area", area.id, payloadOf(area, area.id))),
        "area update");
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalAreasRepository::deleteById(std::string areaId) {
  auto remove = dao_->deleteArea(areaId);
  if (co_await std::move(remove) > 0) {
    co_await handOverLogged(interceptor_->onOperation(Operation::make(OperationType::delete_, "area", areaId)),
                            "area delete");
  }
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
