// SPDX-License-Identifier: MIT
#pragma once
// The read side of a session's stream, with a bound on what one WebSocket
// message may cost. libsoup bounds each frame but not a message sent in many
// small fragments, which it gathers whole before anything of ours sees it:
// this stream counts the bytes read since the last whole message and, once a
// message has cost more than its budget, fails every further read, so the
// WebSocket ends the connection without the message.
#include <gio/gio.h>

#include <cstddef>

namespace tarvex {

/// A stream that reads from `base` (pollable, referenced) and counts nothing
/// until it has a budget.
GInputStream* newMessageBudgetInput(GInputStream* base);

/// From now on one message may cost `maxMessageBytes` of payload (and its
/// framing); a connection that reads more for a message fails its next read
/// with G_IO_ERROR_MESSAGE_TOO_LARGE. Later calls change the bound. Streams of
/// another kind are left alone.
void setMessageBudget(GInputStream* stream, std::size_t maxMessageBytes);

/// A whole message of `payloadBytes` was taken from what was read: its bytes
/// leave the count.
void messageArrived(GInputStream* stream, std::size_t payloadBytes);

}  // namespace tarvex
