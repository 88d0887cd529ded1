// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

/// libsoup logs a debug line for every WebSocket frame it queues, sends and
/// receives. Unless G_MESSAGES_DEBUG asks for them ("libsoup" or "all"),
/// they are dropped by a handler of libsoup's own log domain, so no frame
/// takes GLib's default handler and writer (with its look-up of the
/// environment) for a line nobody reads. Installed once per process.
void dropUnwantedSoupDebugMessages();

}  // namespace tarvex
