// SPDX-License-Identifier: MIT
#pragma once
// Before a client opens its WebSocket it checks that something answers on
// the server's port at all, so that the user gets a plain answer (nothing
// listens, nothing answers, the address is unreachable) instead of a TLS or
// upgrade failure.
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/async/task.h"

typedef struct _GCancellable GCancellable;

namespace tarvex {

/// Opens a plain TCP connection to host:port and closes it again at once.
/// Fails with a std::runtime_error whose text is for the user: the server
/// does not answer within `timeout`, nothing listens on the port, or the
/// address cannot be reached (with the system's text). A cancelled
/// `cancellable` (or a stop request) ends it with OperationCancelled.
Task<void> checkServerPort(std::string host, int port, std::shared_ptr<Clock> clock, Clock::Duration timeout,
                           GCancellable* cancellable);

}  // namespace tarvex
