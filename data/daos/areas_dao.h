// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/tables/areas.h"

namespace tarvex {

/// @brief The preparation areas that kitchen orders go to. Reached as
/// `AppDatabase::areasDao()`.
///
/// Database and validation errors pass through unchanged.
class AreasDao : public Dao {
 public:
  using Dao::Dao;

  /// All areas, newest first.
  Stream<std::vector<Area>> watchAllAreas();
  Task<std::vector<Area>> getAllAreas();
  Task<std::optional<Area>> getAreaById(std::string id);
  /// The active areas, by name.
  Task<std::vector<Area>> getActiveAreas();

  /// Inserts the area (its given id, else a new one); the id.
  Task<std::string> createArea(AreasCompanion values);
  /// Writes the given columns over the area with the value set's id; absent
  /// columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when name is absent.
  Task<bool> updateArea(AreasCompanion values);
  /// Deletes an area that no kitchen order names (its user assignments go with
  /// it, its products lose it); the rows deleted.
  /// @throw Refusal (sNoSePuedeEliminarElAreaPorqueTiene), with
  ///        nothing deleted, when kitchen orders name it.
  Task<int> deleteArea(std::string id);
};

}  // namespace tarvex
