// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/catalog_dao.h"
#include "data/tables/areas.h"

namespace tarvex {

class DatabaseSession;

extern template class CatalogDao<AreasTable>;

/// @brief The preparation areas that kitchen orders go to. Reached as
/// `AppDatabase::areasDao()`.
///
/// Database and validation errors pass through unchanged.
class AreasDao : public CatalogDao<AreasTable> {
 public:
  /// The order of the whole-table lists: newest first.
  static constexpr std::string_view kListOrder = "created_at DESC";

  explicit AreasDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

  /// All areas, newest first.
  Stream<std::vector<Area>> watchAllAreas() { return watchAllRows(); }
  Task<std::vector<Area>> getAllAreas() { return getAllRows(); }
  /// getAllAreas on the worker.
  static std::vector<Area> getAllAreasOn(DatabaseSession& session);
  Task<std::optional<Area>> getAreaById(std::string id) { return getRowById(std::move(id)); }
  /// The active areas, by name.
  Task<std::vector<Area>> getActiveAreas();
  /// getActiveAreas on the worker.
  static std::vector<Area> getActiveAreasOn(DatabaseSession& session);

  /// Inserts the area (its given id, else a new one); the id.
  Task<std::string> createArea(AreasCompanion values) { return createRow(std::move(values)); }
  /// Writes the given columns over the area with the value set's id; absent
  /// columns keep their stored values. True when a row changed.
  /// @throw std::invalid_argument when the id is absent; the validation error
  ///        when name is absent.
  Task<bool> updateArea(AreasCompanion values) { return updateRow(std::move(values), "updateArea"); }
  /// Deletes an area that no kitchen order names (its user assignments go with
  /// it, its products lose it); the rows deleted.
  /// @throw Refusal (sNoSePuedeEliminarElAreaPorqueTiene), with
  ///        nothing deleted, when kitchen orders name it.
  Task<int> deleteArea(std::string id);
  /// deleteArea's worker-side step; callers announce "areas", "user_areas" and "products".
  /// @throw Refusal areaInUse, with nothing deleted, while kitchen orders name the area.
  static int deleteAreaOn(DatabaseSession& session, const std::string& id);
};

}  // namespace tarvex
