// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/areas_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/frame/local_writes.h"
#include "repositories/areas/areas_repository.h"

namespace tarvex {

/// Areas on this device's database. After each committed write that changed
/// a row, the change goes to the interceptor as a plain operation on "area"
/// (no audit entry); a write that changed nothing hands nothing over.
class LocalAreasRepository final : public AreasRepository {
 public:
  LocalAreasRepository(std::shared_ptr<AreasDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<CommandResult> create(Area area) override;
  Task<CommandResult> update(Area area, std::optional<std::string> reason) override;
  Task<CommandResult> deleteById(std::string areaId) override;

  Task<std::vector<Area>> getAll() override { return dao_->getAllAreas(); }
  Task<std::optional<Area>> getById(std::string areaId) override { return dao_->getAreaById(std::move(areaId)); }
  Task<std::vector<Area>> getActiveAreas() override { return dao_->getActiveAreas(); }
  Stream<std::vector<Area>> watchAll() override { return dao_->watchAllAreas(); }

 private:
  std::shared_ptr<AreasDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  LocalTableWrites<AreasTable> writes_{dao_->attachedDatabase(), interceptor_, "Area"};
};

}  // namespace tarvex
