// SPDX-License-Identifier: MIT
#pragma once
// The client's sockets send without delay (TCP_NODELAY): a request or a
// frame is not held back for the acknowledgement of the one before it.
typedef struct _SoupMessage SoupMessage;

namespace tarvex {

/// Sets TCP_NODELAY on the socket that `message` connects, when it opens a
/// new connection (a reused one has it already).
void sendWithoutDelay(SoupMessage* message);

}  // namespace tarvex
