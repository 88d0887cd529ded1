// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

/// libsoup logs a debug line for every WebSocket frame it queues, sends and
/// receives. Unless G_MESSAGES_DEBUG asks for them ("libsoup" or "all"),
/// they are dropped before they are formatted (this library's g_log, which
/// every library's calls reach first) and, for the lines of anything that
/// goes to g_logv directly, by a handler of libsoup's own log domain: no
/// frame pays GLib's formatting, default handler and writer for a line nobody
/// reads. Installed once per process.
void dropUnwantedSoupDebugMessages();

}  // namespace tarvex
