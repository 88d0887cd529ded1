// SPDX-License-Identifier: MIT
#pragma once

#include <sigc++/connection.h>

#include <functional>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Work a widget defers to the next idle of the main loop, never inside the
/// size allocation or the burst of updates that asked for it: asked again
/// before it runs, it still runs once. It does not run once the widget is
/// gone (or has ended its liveness), nor after this object is destroyed.
/// A member of the widget; main thread only.
class IdleOnce {
 public:
  IdleOnce(Gtk::Widget& owner, std::function<void()> work);
  ~IdleOnce();
  IdleOnce(const IdleOnce&) = delete;
  IdleOnce& operator=(const IdleOnce&) = delete;

  void queue();
  /// Queued and not yet run.
  bool queued() const { return queued_; }

 private:
  Gtk::Widget& owner_;
  std::function<void()> work_;
  sigc::connection pending_;
  bool queued_ = false;
};

}  // namespace tarvex
