// SPDX-License-Identifier: MIT
#pragma once

#include <libsoup/soup.h>

namespace tarvex {

/// A handler of a SoupWebsocketConnection's "message" signal.
using WebSocketMessageHandler = void (*)(SoupWebsocketConnection* socket, int type, GBytes* message, void* data);

/// Connects `handler` to the socket's "message" signal, with `data` as its
/// last argument; the handler id, as g_signal_connect gives it.
///
/// libsoup declares the signal without a marshaller of its own, so that GLib
/// calls every handler through libffi, once per frame received. This closure
/// carries its own marshaller for the signal's one shape instead.
unsigned long connectWebSocketMessage(SoupWebsocketConnection* socket, WebSocketMessageHandler handler, void* data);

}  // namespace tarvex
