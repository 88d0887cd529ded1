// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "features/common/forms/closable_route.h"

namespace tarvex {

/// Wraps a form inside a closable route (a dialog, a page). The route's first
/// close request, whatever makes it, is turned into a decision: with no
/// changes (the dirty check says no) the guard closes the route; with changes
/// it asks the discard question, and closes the route on "discard" or stays
/// (still guarded) on "keep editing" or a dismissal. The guard closes the
/// route with no result. Requests while it decides are ignored. Outside a
/// route it does nothing.
class UnsavedChangesGuard : public Gtk::Box {
 public:
  UnsavedChangesGuard(std::function<bool()> isDirty, Gtk::Widget& child);
  ~UnsavedChangesGuard() override;

  bool armed() const { return interceptor_ != 0; }
  bool resolving() const { return resolving_; }

 private:
  void captureRoute();
  void arm();
  void onCloseRequested();
  Task<void> decide();

  std::function<bool()> isDirty_;
  std::weak_ptr<ClosableRoute> route_;
  bool captured_ = false;
  ClosableRoute::InterceptorId interceptor_ = 0;
  bool resolving_ = false;
  bool leaving_ = false;
  AsyncScope scope_;
};

}  // namespace tarvex
