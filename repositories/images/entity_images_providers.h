// SPDX-License-Identifier: MIT
#pragma once

// The pictures of one product or ingredient, loaded when a view or an editor
// reads them: from this device's row first, and in client mode, when the row
// has none, from the server through the remote image source. A picture that
// cannot be had is none (or an empty list), never an error.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/enums/entity_type.h"
#include "data/types/bytes.h"
#include "repositories/images/remote_image_source.h"

namespace tarvex {

struct EntityImageKey {
  std::string entityId;
  EntityType entityType = EntityType::product;
  int index = 0;
  bool operator==(const EntityImageKey&) const = default;
};

struct EntityImagesKey {
  std::string entityId;
  EntityType entityType = EntityType::product;
  bool operator==(const EntityImagesKey&) const = default;
};

}  // namespace tarvex

template <>
struct std::hash<tarvex::EntityImageKey> {
  std::size_t operator()(const tarvex::EntityImageKey& key) const noexcept {
    return std::hash<std::string>()(key.entityId) ^ (static_cast<std::size_t>(key.entityType) << 8) ^
           (static_cast<std::size_t>(key.index) << 16);
  }
};
template <>
struct std::hash<tarvex::EntityImagesKey> {
  std::size_t operator()(const tarvex::EntityImagesKey& key) const noexcept {
    return std::hash<std::string>()(key.entityId) ^ (static_cast<std::size_t>(key.entityType) << 8);
  }
};

namespace tarvex {

/// The bytes of one image (index from 0), or none.
extern const Family<FutureProvider<std::optional<Bytes>>, EntityImageKey> entityImageBytesProvider;
/// The bytes of all the entity's images, in order; possibly empty.
extern const Family<FutureProvider<std::vector<Bytes>>, EntityImagesKey> entityImagesBytesProvider;

/// Forgets what is remembered of an entity's remote pictures and rebuilds
/// every member of both families at its next read. For a change event of a
/// product or ingredient that deletes it or carries its images.
template <class RefOrContainer>
void invalidateEntityImages(RefOrContainer& ref, EntityType entityType, const std::string& entityId) {
  if (std::shared_ptr<RemoteImageSource> source = ref.read(remoteImageSourceProvider)) {
    source->invalidate(entityId, entityType);
  }
  ref.invalidate(entityImageBytesProvider);
  ref.invalidate(entityImagesBytesProvider);
}

}  // namespace tarvex
