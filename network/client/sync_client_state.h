// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tarvex {

/// Where a client terminal's connection to the sync server stands.
enum class SyncClientState { disconnected, connecting, connected, reconnecting, error };

std::string_view nameOf(SyncClientState state);
/// "SyncClientState." and the member's name.
std::string toString(SyncClientState state);
std::ostream& operator<<(std::ostream& out, SyncClientState state);

}  // namespace tarvex
