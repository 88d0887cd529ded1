// SPDX-License-Identifier: MIT
#pragma once
// What a client's inbound sync tells the layers above it after a change has
// reached the replica: the images of a product or an ingredient changed or
// went (the remote image caches drop them), and carts, pre-sales or kitchen
// orders changed (the sales screen rebuilds its carts). Broadcast; main loop.
#include <memory>
#include <string>
#include <variant>

#include "core/providers/provider.h"
#include "core/streams/stream.h"

namespace tarvex {

struct ReplicaImagesChanged {
  std::string entityType;  // "product" or "ingredient"
  std::string id;
};

class ReplicaChangeEvents {
 public:
  Stream<ReplicaImagesChanged> imagesChanged() const { return images_.stream(); }
  Stream<std::monostate> cartsChanged() const { return carts_.stream(); }

  void publishImagesChanged(ReplicaImagesChanged change) const { images_.add(std::move(change)); }
  void publishCartsChanged() const { carts_.add(std::monostate{}); }

 private:
  StreamController<ReplicaImagesChanged> images_ = StreamController<ReplicaImagesChanged>::broadcast();
  StreamController<std::monostate> carts_ = StreamController<std::monostate>::broadcast();
};

/// The process's one set of replica change events; kept alive.
extern const Provider<std::shared_ptr<ReplicaChangeEvents>> replicaChangeEventsProvider;

}  // namespace tarvex
