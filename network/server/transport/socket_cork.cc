// SPDX-License-Identifier: MIT
#include "network/server/transport/socket_cork.h"

#include <algorithm>

#include "network/server/transport/gathering_stream.h"

namespace tarvex {

void SocketCork::add(GIOStream* gathering) {
  // A stream is held once however often it is added, matching the single release in the
  // destructor.
  if (!gathering || std::find(streams_.begin(), streams_.end(), gathering) != streams_.end()) return;
  holdWrites(gathering);
  streams_.push_back(G_IO_STREAM(g_object_ref(gathering)));
}

SocketCork::~SocketCork() {
  for (GIOStream* stream : streams_) {
    // Released before the unref, as our reference may be the last.
    releaseWrites(stream);
    g_object_unref(stream);
  }
}

}  // namespace tarvex
