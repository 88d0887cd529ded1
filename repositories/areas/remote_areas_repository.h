// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/areas/areas_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's preparation areas; a delete the server refuses (kitchen
/// orders still name the area) comes back as a failed result. The server
/// audits each write it accepts.
class RemoteAreasRepository final : public AreasRepository, private BaseRemoteRepository<Area> {
 public:
  explicit RemoteAreasRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "area") {}

  Task<CommandResult> create(Area area) override { return BaseRemoteRepository::create(std::move(area)); }
  Task<CommandResult> update(Area area, std::optional<std::string> reason) override {
    return BaseRemoteRepository::update(std::move(area), std::move(reason));
  }
  Task<CommandResult> deleteById(std::string areaId) override { return remove(std::move(areaId)); }
  Task<std::vector<Area>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<std::optional<Area>> getById(std::string areaId) override {
    return BaseRemoteRepository::getById(std::move(areaId));
  }
  Task<std::vector<Area>> getActiveAreas() override { return queryRows("getActiveAreas:area"); }
  Stream<std::vector<Area>> watchAll() override { return BaseRemoteRepository::watchAll(); }
};

}  // namespace tarvex
