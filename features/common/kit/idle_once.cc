// SPDX-License-Identifier: MIT
#include "features/common/kit/idle_once.h"

#include <glibmm/main.h>

#include "features/common/errors/widget_liveness.h"

namespace tarvex {

// Defers work to one idle callback: queue() sets a flag that turns further calls into no-ops until
// the callback clears it, and the destructor disconnects a callback still pending.
IdleOnce::IdleOnce(Gtk::Widget& owner, std::function<void()> work) : owner_(owner), work_(std::move(work)) {}

IdleOnce::~IdleOnce() { pending_.disconnect(); }

void IdleOnce::queue() {
  if (queued_) return;
  queued_ = true;
  pending_ = Glib::signal_idle().connect([this, alive = WidgetLiveness(owner_)] {
    if (!alive.alive()) return false;
    queued_ = false;
    work_();  // may queue again: a new idle source
    return false;
  });
}

}  // namespace tarvex
