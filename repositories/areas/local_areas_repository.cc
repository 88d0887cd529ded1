// SPDX-License-Identifier: MIT
#include "repositories/areas/local_areas_repository.h"

#include <utility>

namespace tarvex {
namespace {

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
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.create(std::move(values), [interceptor, area](const Area& stored) {
    return interceptor->onAuditedOperation(
        AuditAction::create, Operation::make(OperationType::create, "area", stored.id, payloadOf(area, stored.id)),
        area.name);
  });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalAreasRepository::update(Area area, std::optional<std::string>) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // An id without a row: nothing to tell other terminals.
  auto writing = writes_.update(AreasCompanion{.id = area.id,
                                               .name = area.name,
                                               .description = area.description,
                                               .iconCode = area.iconCode,
                                               .colorValue = area.colorValue,
                                               .active = area.active,
                                               .createdAt = area.createdAt,
                                               .updatedAt = area.updatedAt},
                                "updateArea", [interceptor, area](const Area&) {
                                  return interceptor->onAuditedOperation(
                                      AuditAction::update,
                                      Operation::make(OperationType::update, "area", area.id, payloadOf(area, area.id)),
                                      area.name);
                                });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalAreasRepository::deleteById(std::string areaId) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.remove(
      areaId,
      [interceptor, areaId] {
        return interceptor->onAuditedOperation(AuditAction::delete_, Operation::make(OperationType::delete_, "area", areaId),
                                               std::nullopt);
      },
      &AreasDao::deleteAreaOn, {"areas", "user_areas", "products"});
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
