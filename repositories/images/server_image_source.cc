// SPDX-License-Identifier: MIT
#include "repositories/images/server_image_source.h"

#include <algorithm>
#include <climits>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Answers picture requests by passing them to the session's image service, and image counts from
// the index. Forgetting an entity clears its count at once, while the cached pictures are dropped
// in a spawned task that logs a failure instead of raising it.
Task<void> dropCachedImages(std::shared_ptr<RemoteImageService> service, std::string entityId,
                            std::string entityTypeName) {
  try {
    auto dropping = service->invalidate(entityId, entityTypeName);
    co_await std::move(dropping);
  } catch (const OperationCancelled&) {
    // Rethrown so that the catch-all below does not log a cancellation as a failed cleanup.
    throw;
  } catch (...) {
    logBestEffortFailure(
        "The cached images of " + entityTypeName + " " + entityId + " could not be dropped", LogLevel::warning);
  }
}

}  // namespace

std::optional<int> ServerImageSource::heldImageCount(EntityType entityType, const std::string& entityId) const {
  if (!index_) return std::nullopt;
  const std::optional<long long> count = index_->countOf(entityType, entityId);
  if (!count) return std::nullopt;
  // Clamped so the cast stays in range: -3 gives 0 and 5000000000 gives INT_MAX.
  return static_cast<int>(std::clamp<long long>(*count, 0, INT_MAX));
}

Task<std::optional<Bytes>> ServerImageSource::getImage(std::string entityId, std::string entityTypeName, int index) {
  // The service takes the type name before the id; both are strings, so a swap would still
  // compile.
  return service_->getImage(std::move(entityTypeName), std::move(entityId), index);
}

Task<std::vector<Bytes>> ServerImageSource::getAllImages(int count, std::string entityId, std::string entityTypeName) {
  return service_->getAllImages(std::move(entityTypeName), std::move(entityId), count);
}

void ServerImageSource::invalidate(const std::string& entityId, EntityType entityType) {
  if (index_) index_->invalidate(entityType, entityId);
  if (service_) spawn(dropCachedImages(service_, entityId, std::string(enumName(entityType))));
}

}  // namespace tarvex
