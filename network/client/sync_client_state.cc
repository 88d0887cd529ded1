// SPDX-License-Identifier: MIT
#include "network/client/sync_client_state.h"

namespace tarvex {

// Turns a connection state into text: the bare name from a switch, and the same name behind
// "SyncClientState." in toString(), which the stream operator prints. A value outside the five
// enumerators leaves the switch and reads as "disconnected".
std::string_view nameOf(SyncClientState state) {
  switch (state) {
    case SyncClientState::disconnected:
      return "disconnected";
    case SyncClientState::connecting:
      return "connecting";
    case SyncClientState::connected:
      return "connected";
    case SyncClientState::reconnecting:
      return "reconnecting";
    case SyncClientState::error:
      return "error";
  }
  return "disconnected";
}

std::string toString(SyncClientState state) { return "SyncClientState." + std::string(nameOf(state)); }

std::ostream& operator<<(std::ostream& out, SyncClientState state) { return out << toString(state); }

}  // namespace tarvex
