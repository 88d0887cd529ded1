// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The one guard of deferred work against a destroyed widget: a coroutine
/// step, an idle or timeout callback, a listener or a callback handed to
/// another object checks it before it touches the widget. Every token made
/// for one widget shares its state, so the widget (or the object that owns
/// it) can end them all at the top of its destructor with `end()`, before any
/// member is destroyed. Copyable; main thread only.
class WidgetLiveness {
 public:
  explicit WidgetLiveness(Gtk::Widget& widget);
  /// The widget exists and has not been ended.
  bool alive() const;
  /// The widget, when it is alive and lies on a RootOverlay; nullptr otherwise.
  Gtk::Widget* mounted() const;
  /// From now on every token of the widget reads it as gone.
  void end() const;

  struct Watch;

 private:
  std::shared_ptr<Watch> watch_;
};

/// `callback` made to do nothing once `widget` has gone: for idle and timeout
/// callbacks, signals of other objects and listeners that may outlive it.
template <class F>
auto whileAlive(Gtk::Widget& widget, F callback) {
  return [liveness = WidgetLiveness(widget), callback = std::move(callback)](auto&&... args) mutable {
    if (liveness.alive()) callback(std::forward<decltype(args)>(args)...);
  };
}

/// Turns a widget's busy look off when an asynchronous step ends, however it
/// ends, unless the widget has gone meanwhile.
class BusyFlagReset {
 public:
  BusyFlagReset(WidgetLiveness liveness, std::function<void(bool)> setBusy)
      : liveness_(std::move(liveness)), setBusy_(std::move(setBusy)) {}
  ~BusyFlagReset() {
    if (liveness_.alive()) setBusy_(false);
  }
  BusyFlagReset(const BusyFlagReset&) = delete;
  BusyFlagReset& operator=(const BusyFlagReset&) = delete;

 private:
  WidgetLiveness liveness_;
  std::function<void(bool)> setBusy_;
};

}  // namespace tarvex
