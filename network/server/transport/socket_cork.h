// SPDX-License-Identifier: MIT
#pragma once
// Frames written in one burst leave a session's socket together.
#include <gio/gio.h>

#include <vector>

namespace tarvex {

/// While it lives, the writes to the given sessions' gathering streams
/// (gathering_stream.h) are gathered, so that a burst of small frames (a
/// command's change events) leaves each session as a few TLS records in one
/// write instead of a record and a system call each; what was gathered
/// leaves when it ends. The bytes are the same. A session without one (null)
/// is written as before.
class SocketCork {
 public:
  SocketCork() = default;
  ~SocketCork();
  SocketCork(const SocketCork&) = delete;
  SocketCork& operator=(const SocketCork&) = delete;

  void add(GIOStream* gathering);

 private:
  std::vector<GIOStream*> streams_;  // references of our own
};

}  // namespace tarvex
