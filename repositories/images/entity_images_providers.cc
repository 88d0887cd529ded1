// SPDX-License-Identifier: MIT
#include "repositories/images/entity_images_providers.h"

#include <memory>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/providers/remote_image_providers.h"
#include "network/providers/replica_change_events.h"
#include "network/providers/sync_client_session.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/images/server_image_source.h"

namespace tarvex {

// Serves an entity's images from the local database first and asks the connected server only when
// the database cannot answer. The two families at the end collect their sources with
// watchImageSources and hand them to loadImage for one index or loadImages for the whole list;
// both read the local row through localImages. Building the remote source also starts the listener
// that invalidates images the server reports as changed. A failed database read or image fetch is
// logged and ends as no image, while cancellation is passed on.
const Provider<std::shared_ptr<RemoteImageSource>> remoteImageSourceProvider(
    [](Ref& ref) -> std::shared_ptr<RemoteImageSource> {
      std::shared_ptr<RemoteImageService> service = ref.watch(remoteImageServiceProvider);
      std::shared_ptr<RemoteImageIndex> index = ref.watch(remoteImageIndexProvider);
      // The source is given the connection state as a plain bool, so this watch is what gets a new
      // one built when a server connects or goes away.
      const bool connected = ref.watch(syncClientProvider).connectedServer.has_value();
      // Whatever this source caches is dropped again when the server says it changed.
      ref.read(entityImagesInvalidationProvider);
      return std::make_shared<ServerImageSource>(std::move(service), std::move(index), connected);
    },
    {.name = "remoteImageSourceProvider"});

const Provider<std::shared_ptr<Subscription>> entityImagesInvalidationProvider(
    [](Ref& ref) {
      std::shared_ptr<ReplicaChangeEvents> events = ref.watch(replicaChangeEventsProvider);
      // The listener runs after this build has returned, so it captures the container and not the
      // Ref. The pointer owns nothing: the subscription must not outlive the container.
      ProviderContainer* container = &ref.container();
      return std::make_shared<Subscription>(
          events->imagesChanged().listen([container](const ReplicaImagesChanged& change) {
            // A type name this program does not know gives no value, and the event is dropped.
            const std::optional<EntityType> type = entityTypeFromNameOrNull(change.entityType);
            if (type) invalidateEntityImages(*container, *type, change.id);
          }));
    },
    {.name = "entityImagesInvalidationProvider"});

namespace {

// The same two types localImages can read; for others the loaders stop before asking the server.
bool hasImageColumn(EntityType type) { return type == EntityType::product || type == EntityType::ingredient; }

// What a member's build watches, taken before its first suspension.
struct ImageSources {
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<RemoteImageSource> remote;  // set only in client mode with a connected server
};

// Outside client mode the server is never asked, so its source is not even made.
ImageSources watchImageSources(Ref& ref) {
  ImageSources sources{.database = ref.watch(databaseProvider), .remote = nullptr};
  // The mode is watched, not read, so a switch to client mode rebuilds the images that stopped
  // here.
  if (!ref.watch(isClientModeProvider)) return sources;
  std::shared_ptr<RemoteImageSource> source = ref.watch(remoteImageSourceProvider);
  if (source && source->connected()) sources.remote = std::move(source);
  return sources;
}

// A missing row, a row without images, another entity type and a failed read all give an empty
// list, so the loaders treat them alike and may go on to the server.
Task<std::vector<Bytes>> localImages(std::shared_ptr<AppDatabase> database, std::string entityId, EntityType type) {
  try {
    std::optional<ImageList> images;
    if (type == EntityType::product) {
      std::optional<Product> row = co_await database->productsDao().getProductById(entityId);
      if (row) images = row->images;
    } else if (type == EntityType::ingredient) {
      std::optional<Ingredient> row = co_await database->ingredientsDao().getById(entityId);
      if (row) images = row->images;
    }
    co_return images ? images->toVector() : std::vector<Bytes>{};
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("The images of " + entityId + " could not be read", LogLevel::warning);
  }
  co_return std::vector<Bytes>{};
}

// Must be called inside a catch block, since it takes the error from std::current_exception().
void logRemoteFailure(const std::string& entityId) {
  AppLogger::warning("The remote images of " + entityId + " could not be fetched: " +
                     errorText(std::current_exception()));
}

Task<std::optional<Bytes>> loadImage(ImageSources sources, EntityImageKey key) {
  std::vector<Bytes> local = co_await localImages(sources.database, key.entityId, key.entityType);
  // With two local images, index 1 is answered here and index 2 goes on to the server.
  if (key.index >= 0 && static_cast<std::size_t>(key.index) < local.size()) co_return std::move(local[key.index]);
  if (!sources.remote || !hasImageColumn(key.entityType)) co_return std::nullopt;
  // Only a known count can rule the index out: with a count of 2, index 2 ends here without a
  // request, while an unknown count still lets the server be asked.
  std::optional<int> count = sources.remote->heldImageCount(key.entityType, key.entityId);
  if (count && key.index >= *count) co_return std::nullopt;
  try {
    co_return co_await sources.remote->getImage(key.entityId, std::string(enumName(key.entityType)), key.index);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logRemoteFailure(key.entityId);
  }
  co_return std::nullopt;
}

Task<std::vector<Bytes>> loadImages(ImageSources sources, EntityImagesKey key) {
  std::vector<Bytes> local = co_await localImages(sources.database, key.entityId, key.entityType);
  // The lists are not merged: a single local image makes the local list the whole answer, even
  // when the server holds three.
  if (!local.empty()) co_return local;
  if (!sources.remote || !hasImageColumn(key.entityType)) co_return std::vector<Bytes>{};
  // Unlike in loadImage, an unknown count ends as an empty list, because getAllImages has to be
  // told how many to fetch.
  const int count = sources.remote->heldImageCount(key.entityType, key.entityId).value_or(0);
  if (count <= 0) co_return std::vector<Bytes>{};
  try {
    co_return co_await sources.remote->getAllImages(count, key.entityId, std::string(enumName(key.entityType)));
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logRemoteFailure(key.entityId);
  }
  co_return std::vector<Bytes>{};
}

}  // namespace

// The lambda is no coroutine, so watchImageSources finishes its watches before the loader can
// suspend; the loader then works from its own shared pointers and never touches the Ref.
const Family<FutureProvider<std::optional<Bytes>>, EntityImageKey> entityImageBytesProvider(
    [](Ref ref, EntityImageKey key) { return loadImage(watchImageSources(ref), std::move(key)); },
    {.autoDispose = true, .name = "entityImageBytesProvider"});

const Family<FutureProvider<std::vector<Bytes>>, EntityImagesKey> entityImagesBytesProvider(
    [](Ref ref, EntityImagesKey key) { return loadImages(watchImageSources(ref), std::move(key)); },
    {.autoDispose = true, .name = "entityImagesBytesProvider"});

}  // namespace tarvex
