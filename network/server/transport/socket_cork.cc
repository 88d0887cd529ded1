// SPDX-License-Identifier: MIT
#include "network/server/transport/socket_cork.h"

#include <algorithm>

#include "network/server/transport/gathering_stream.h"

namespace tarvex {

void SocketCork::add(SoupWebsocketConnection* connection) {
  GIOStream* stream = gatheringStreamUnder(soup_websocket_connection_get_io_stream(connection));
  if (!stream || std::find(streams_.begin(), streams_.end(), stream) != streams_.end()) return;
  holdWrites(stream);
  streams_.push_back(G_IO_STREAM(g_object_ref(stream)));
}

SocketCork::~SocketCork() {
  for (GIOStream* stream : streams_) {
    releaseWrites(stream);
    g_object_unref(stream);
  }
}

}  // namespace tarvex
