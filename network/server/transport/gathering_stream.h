// SPDX-License-Identifier: MIT
#pragma once
// A session's TLS stream whose writes can be gathered: a burst of frames (a
// command's change events) leaves as a few TLS records in one write instead
// of one record and one system call per frame.
#include <gio/gio.h>

#include <functional>

namespace tarvex {

/// A stream over `base` (a TLS connection, referenced): it reads from base's
/// input (through a message budget, message_budget_input.h, off until one is
/// set) and writes through to base's output, unchanged, until it is held.
/// While held, writes are taken at once and kept in order; releasing the last
/// hold writes them out, as far as the socket takes them then and the rest as
/// it becomes writable. A write after a release that has not all left yet
/// would block until it has. Closing writes what is kept first. Its
/// "base-io-stream" property gives `base`. What is kept and what its writers
/// queue behind it is the connection's outgoing queue (writesHaveLeft).
GIOStream* newGatheringStream(GIOStream* base);

/// The gathering stream that `stream` is or stands on (through libsoup's
/// and TLS's wrappers), or null.
GIOStream* gatheringStreamUnder(GIOStream* stream);

/// Holds the stream's writes; holds nest.
void holdWrites(GIOStream* gathering);
/// Ends one hold; the last one sends what was gathered.
void releaseWrites(GIOStream* gathering);

/// Whether everything written has left for the socket: nothing is kept and
/// no writer waits with something queued of its own (libsoup's frames behind
/// a write that did not end). True for a stream that is not a gathering one.
bool writesHaveLeft(GIOStream* gathering);
/// Calls `done` from the main loop once everything written has left for the
/// socket (at once when it has), or once the stream failed or closed; a
/// stream that goes first drops it.
void whenWritesHaveLeft(GIOStream* gathering, std::function<void()> done);

}  // namespace tarvex
