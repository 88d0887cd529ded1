// SPDX-License-Identifier: MIT
#include "network/client/call_cancellable.h"

namespace tarvex {
namespace {

// Joins three triggers, an outer cancellable, a clock deadline and a stop token, into one
// GCancellable, which the destructor releases after detaching all three.
void cancelLinked(GCancellable*, gpointer linked) { g_cancellable_cancel(G_CANCELLABLE(linked)); }

}  // namespace

CallCancellable::CallCancellable(GCancellable* outer, Clock& clock, Clock::Duration timeout)
    : cancellable_(g_cancellable_new()), outer_(outer) {
  if (outer_) {
    // The connection holds its own reference. An outer that is already cancelled runs the callback
    // at once and returns 0, which leaves nothing to disconnect later.
    link_ = g_cancellable_connect(outer_, G_CALLBACK(cancelLinked), g_object_ref(cancellable_), g_object_unref);
  }
  deadline_ = clock.schedule(
      timeout,
      [this] {
        timedOut_ = true;
        g_cancellable_cancel(cancellable_);
      },
      false);
}

CallCancellable::~CallCancellable() {
  onStop_.reset();
  deadline_.cancel();
  if (outer_ && link_) g_cancellable_disconnect(outer_, link_);
  g_object_unref(cancellable_);
}

void CallCancellable::cancelOnStop(std::stop_token token) { onStop_.emplace(std::move(token), CancelOnStop{cancellable_}); }

}  // namespace tarvex
