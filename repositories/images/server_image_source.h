// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/client/remote_image_index.h"
#include "network/client/remote_image_service.h"
#include "repositories/images/remote_image_source.h"

namespace tarvex {

/// The pictures a client fetches from its server: the session's image
/// service, guided by the counts the remote repositories recorded.
class ServerImageSource final : public RemoteImageSource {
 public:
  ServerImageSource(std::shared_ptr<RemoteImageService> service, std::shared_ptr<RemoteImageIndex> index,
                    bool connected)
      : service_(std::move(service)), index_(std::move(index)), connected_(connected) {}

  bool connected() const override { return connected_; }
  std::optional<int> heldImageCount(EntityType entityType, const std::string& entityId) const override;
  Task<std::optional<Bytes>> getImage(std::string entityId, std::string entityTypeName, int index) override;
  Task<std::vector<Bytes>> getAllImages(int count, std::string entityId, std::string entityTypeName) override;
  /// The held count at once; the cached pictures as the service drops them
  /// (a file that cannot be removed is logged).
  void invalidate(const std::string& entityId, EntityType entityType) override;

 private:
  std::shared_ptr<RemoteImageService> service_;
  std::shared_ptr<RemoteImageIndex> index_;
  bool connected_;
};

}  // namespace tarvex
