// SPDX-License-Identifier: MIT
#include "network/sync/websocket_message_signal.h"

namespace tarvex {
namespace {

// void (SoupWebsocketConnection*, gint, GBytes*), then the closure's data.
void marshalMessage(GClosure* closure, GValue* /*returnValue*/, guint count, const GValue* params,
                    gpointer /*hint*/, gpointer marshalData) {
  // The three values are the emitting socket and the signal's two arguments, the type and the
  // message.
  if (count != 3) return;
  auto* cclosure = reinterpret_cast<GCClosure*>(closure);
  // GLib may pass a callback as marshal data, which then takes the place of the closure's own.
  const auto handler = reinterpret_cast<WebSocketMessageHandler>(marshalData != nullptr ? marshalData
                                                                                         : cclosure->callback);
  // The message is borrowed from the signal's values: a handler that keeps it must take its own
  // reference.
  handler(static_cast<SoupWebsocketConnection*>(g_value_peek_pointer(&params[0])), g_value_get_int(&params[1]),
          static_cast<GBytes*>(g_value_get_boxed(&params[2])), closure->data);
}

}  // namespace

unsigned long connectWebSocketMessage(SoupWebsocketConnection* socket, WebSocketMessageHandler handler, void* data) {
  // No destroy notify is given, so `data` stays the caller's and must outlive the connection.
  GClosure* closure = g_cclosure_new(G_CALLBACK(handler), data, nullptr);
  g_closure_set_marshal(closure, marshalMessage);
  return g_signal_connect_closure(socket, "message", closure, FALSE);
}

}  // namespace tarvex
