// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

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

}  // namespace tarvex
