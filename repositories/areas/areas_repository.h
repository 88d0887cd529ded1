// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/areas.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The preparation areas that kitchen orders go to.
class AreasRepository {
 public:
  virtual ~AreasRepository() = default;

  virtual Task<CommandResult> create(Area area) = 0;
  virtual Task<CommandResult> update(Area area, std::optional<std::string> reason = std::nullopt) = 0;
  /// Refused while kitchen orders name the area.
  virtual Task<CommandResult> deleteById(std::string areaId) = 0;

  /// Every area, newest first.
  virtual Task<std::vector<Area>> getAll() = 0;
  virtual Task<std::optional<Area>> getById(std::string areaId) = 0;
  /// The active areas, by name.
  virtual Task<std::vector<Area>> getActiveAreas() = 0;
  /// Every area, newest first, again after each change.
  virtual Stream<std::vector<Area>> watchAll() = 0;
};

}  // namespace tarvex
