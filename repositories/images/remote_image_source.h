// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "core/streams/subscription.h"
#include "data/enums/entity_type.h"
#include "data/types/bytes.h"

namespace tarvex {

/// Where a client fetches the pictures of products and ingredients that its
/// replica does not hold: the server's image endpoint, with the image counts
/// that the remote repositories record from their rows. The sync client
/// provides it; failures are for the caller to turn into "no picture".
class RemoteImageSource {
 public:
  virtual ~RemoteImageSource() = default;

  /// Whether a server is connected now.
  virtual bool connected() const = 0;
  /// The number of images recorded for the entity, when one is held.
  virtual std::optional<int> heldImageCount(EntityType entityType, const std::string& entityId) const = 0;
  /// The image at `index`, or none.
  virtual Task<std::optional<Bytes>> getImage(std::string entityId, std::string entityTypeName, int index) = 0;
  /// Images 0 to count - 1, one after another, leaving out those that are none.
  virtual Task<std::vector<Bytes>> getAllImages(int count, std::string entityId, std::string entityTypeName) = 0;
  /// Forgets the entity's pictures (memory and files) and its held count.
  virtual void invalidate(const std::string& entityId, EntityType entityType) = 0;
};

/// The remote image source of the sync client: its session's image service
/// and the process's image-count index, made anew with the service.
extern const Provider<std::shared_ptr<RemoteImageSource>> remoteImageSourceProvider;

/// Listens to the client's inbound sync for products and ingredients whose
/// images changed or that went, and forgets their remote pictures
/// (invalidateEntityImages). Started by the first client-mode product or
/// ingredient repository or remote image source; kept alive.
extern const Provider<std::shared_ptr<Subscription>> entityImagesInvalidationProvider;

}  // namespace tarvex
