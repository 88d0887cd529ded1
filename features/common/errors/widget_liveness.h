// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Tells an asynchronous step whether the widget it started from still
/// exists and still lies on a RootOverlay, so it can show or skip what it
/// meant to show. Main thread only.
class WidgetLiveness {
 public:
  explicit WidgetLiveness(Gtk::Widget& widget);
  /// The widget, when it is mounted; nullptr otherwise.
  Gtk::Widget* mounted() const;

 private:
  struct Watch;
  std::shared_ptr<Watch> watch_;
};

/// Turns a widget's busy look off when an asynchronous step ends, however it
/// ends, unless the widget's owner has gone meanwhile (`alive` expired or false).
class BusyFlagReset {
 public:
  BusyFlagReset(std::weak_ptr<bool> alive, std::function<void(bool)> setBusy)
      : alive_(std::move(alive)), setBusy_(std::move(setBusy)) {}
  ~BusyFlagReset() {
    if (auto live = alive_.lock(); live && *live) setBusy_(false);
  }
  BusyFlagReset(const BusyFlagReset&) = delete;
  BusyFlagReset& operator=(const BusyFlagReset&) = delete;

 private:
  std::weak_ptr<bool> alive_;
  std::function<void(bool)> setBusy_;
};

}  // namespace tarvex
