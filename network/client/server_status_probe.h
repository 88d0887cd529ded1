// SPDX-License-Identifier: MIT
#pragma once
// One question of the subnet scan: is there a sync server at this address?
// A GET of "/api/status" over HTTPS, every step limited by the clock.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "network/client/discovered_server.h"

namespace tarvex {

/// The server a status answer describes: an object whose "status" is "ok",
/// with an integer "clients" and a text "name" when present. None for
/// anything else (not UTF-8, not JSON, other kinds).
std::optional<DiscoveredServer> serverFromStatusAnswer(const std::string& address, int port, std::string_view body);

/// Asks https://`address`:`port`/api/status. Connecting and receiving the
/// answer's head, then reading its body, may each take at most `limit` on
/// `clock`. Any failure gives none; a stop request ends it with
/// OperationCancelled.
Task<std::optional<DiscoveredServer>> probeServerStatus(std::string address, int port, std::shared_ptr<Clock> clock,
                                                        Clock::Duration limit);

}  // namespace tarvex
