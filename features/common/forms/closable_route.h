// SPDX-License-Identifier: MIT
#pragma once
// A place that can be closed: a dialog, a page of a navigator. Whatever may
// hold unsaved work (the unsaved-changes guard) intercepts its close requests
// instead of letting them close it.
//
// A route registers the root widget of its content with attach(); widgets
// inside find it with enclosing(). Routes are owned by shared pointers, so a
// widget that outlives its route only finds it gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Gtk {
class Widget;
}

namespace tarvex {

class ClosableRoute {
 public:
  using InterceptorId = std::uint64_t;

  virtual ~ClosableRoute() = default;

  /// While an interceptor is present, a close request runs the most recently
  /// added one instead of closing the route.
  virtual InterceptorId addCloseInterceptor(std::function<void()> onCloseRequested) = 0;
  virtual void removeCloseInterceptor(InterceptorId id) = 0;
  virtual bool interceptsClose() const = 0;

  /// A request to close: the close button, the barrier, Escape, the back
  /// action or a caller's close.
  virtual void requestClose() = 0;
  /// Closes at once with no result; no interceptor is asked.
  virtual void closeNow() = 0;
  virtual bool isClosed() const = 0;

  /// Makes `route` the enclosing route of `root` and everything inside it.
  static void attach(Gtk::Widget& root, const std::shared_ptr<ClosableRoute>& route);
  /// The nearest route registered on `widget` or an ancestor; null when none.
  static std::shared_ptr<ClosableRoute> enclosing(Gtk::Widget& widget);
};

/// The interceptor list of a route, for implementations of ClosableRoute.
class CloseInterceptors {
 public:
  ClosableRoute::InterceptorId add(std::function<void()> onCloseRequested);
  void remove(ClosableRoute::InterceptorId id);
  bool empty() const { return entries_.empty(); }
  /// Runs the most recent interceptor; false when there is none.
  bool intercept() const;

 private:
  struct Entry {
    ClosableRoute::InterceptorId id;
    std::shared_ptr<std::function<void()>> onCloseRequested;
  };
  std::vector<Entry> entries_;
  ClosableRoute::InterceptorId nextId_ = 0;
};

}  // namespace tarvex
