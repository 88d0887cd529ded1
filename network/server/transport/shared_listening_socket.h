// SPDX-License-Identifier: MIT
#pragma once
// The TCP socket the sync server listens on: every IPv4 interface, with
// address reuse and port sharing (SO_REUSEPORT), so further listeners of the
// same process on the port share the incoming connections.
typedef struct _GSocket GSocket;

namespace tarvex {

/// A bound, listening socket on 0.0.0.0:`port` (0: any free port); the
/// caller owns the reference. @throw std::runtime_error with the bind's error.
GSocket* openSharedListeningSocket(int port);

/// The port a bound socket listens on.
int localPortOf(GSocket* socket);

}  // namespace tarvex
