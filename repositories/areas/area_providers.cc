// SPDX-License-Identifier: MIT
#include "repositories/areas/area_providers.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/types/date_time.h"
#include "network/sync/command_result.h"
#include "repositories/areas/areas_repository_provider.h"

namespace tarvex {
namespace {

// Serves the areas as two cached lists and a live stream, and runs the edits on them. The
// providers watch the repository provider, so they are rebuilt when it changes; the edits read it
// once per call. Each edit awaits the repository's result, lets throwIfFailed raise a failed one,
// and only then drops both cached lists here, so the next reader loads fresh rows. The stream is
// not dropped, because it emits again by itself after a change.
void invalidateLists(ProviderContainer& container) {
  container.invalidate(getActiveAreasProvider);
  container.invalidate(getAreasProvider);
}

Task<std::vector<Area>> allAreas(Ref ref) {
  std::shared_ptr<AreasRepository> areas = ref.watch(areasRepositoryProvider);
  auto read = areas->getAll();
  co_return co_await std::move(read);
}

Task<std::vector<Area>> activeAreas(Ref ref) {
  std::shared_ptr<AreasRepository> areas = ref.watch(areasRepositoryProvider);
  auto read = areas->getActiveAreas();
  co_return co_await std::move(read);
}

}  // namespace

const FutureProvider<std::vector<Area>> getAreasProvider(allAreas, {.name = "getAreasProvider"});
const FutureProvider<std::vector<Area>> getActiveAreasProvider(activeAreas, {.name = "getActiveAreasProvider"});
const StreamProvider<std::vector<Area>> watchAreasProvider(
    [](Ref& ref) { return ref.watch(areasRepositoryProvider)->watchAll(); }, {.name = "watchAreasProvider"});

Task<void> createArea(ProviderContainer& container, AreaFields fields) {
  std::shared_ptr<AreasRepository> areas = container.read(areasRepositoryProvider);
  const RowStamps& stamps = container.read(databaseProvider)->stamps();
  const DateTime now = stamps.now();
  // The id and both times are set here, not by the caller; one reading of the clock serves both,
  // so a new area has createdAt equal to updatedAt.
  Area area{.id = stamps.newId(),
            .name = std::move(fields.name),
            .description = std::move(fields.description),
            .iconCode = fields.iconCode,
            .colorValue = fields.colorValue,
            .active = fields.active,
            .createdAt = now,
            .updatedAt = now};
  auto create = areas->create(std::move(area));
  throwIfFailed(co_await std::move(create));
  invalidateLists(container);
}

Task<void> updateArea(ProviderContainer& container, std::string areaId, AreaFields fields) {
  std::shared_ptr<AreasRepository> areas = container.read(areasRepositoryProvider);
  auto read = areas->getById(std::move(areaId));
  std::optional<Area> area = co_await std::move(read);
  // Returns before the invalidation: without a row nothing was written, so the cached lists still
  // hold.
  if (!area) co_return;
  // Overwrites the fields on the row just read, so its id and createdAt go back unchanged.
  area->name = std::move(fields.name);
  area->description = std::move(fields.description);
  area->iconCode = fields.iconCode;
  area->colorValue = fields.colorValue;
  area->active = fields.active;
  area->updatedAt = container.read(databaseProvider)->stamps().now();
  auto update = areas->update(std::move(*area));
  throwIfFailed(co_await std::move(update));
  invalidateLists(container);
}

Task<void> deleteArea(ProviderContainer& container, std::string areaId,
                      std::function<void(const std::string& areaId)> clearFromCarts) {
  std::shared_ptr<AreasRepository> areas = container.read(areasRepositoryProvider);
  // Passed without a move, because clearFromCarts still needs the id at the end.
  auto remove = areas->deleteById(areaId);
  throwIfFailed(co_await std::move(remove));
  invalidateLists(container);
  if (clearFromCarts) clearFromCarts(areaId);
}

}  // namespace tarvex
