// SPDX-License-Identifier: MIT
#pragma once

#include <any>
#include <functional>
#include <string>

#include "core/streams/subscription.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// @brief The one navigator: a stack of pages by route name, each page made by
/// the route tree's factory, with the guards of the route run (asynchronously,
/// answered once) before it shows, and run again on every sign-in change.
/// Pages and widgets reach it from any widget they hold.
class AppNavigator {
 public:
  virtual ~AppNavigator() = default;
  /// The navigator whose page holds `widget`; nullptr outside one.
  static AppNavigator* of(Gtk::Widget& widget);
  /// Makes `navigator` the one of `widget` and everything inside it (null: none).
  static void setOn(Gtk::Widget& widget, AppNavigator* navigator);

  /// Pushes the route (its arguments, for the routes that take some, as the
  /// route's own argument record) over the current page.
  virtual void push(const std::string& routeName, std::any arguments = {}) = 0;
  /// Shows the route inside the shell (a module tab, a hub's child tab).
  virtual void navigateTo(const std::string& routeName) = 0;
  /// The shell's own tab switching, registered by the shell while it is on
  /// the stack: navigateTo hands it the routes under the initial route once
  /// their guards let them through; it answers whether it shows the route
  /// (when not, the route's page is pushed). The last one registered is used
  /// until its subscription ends.
  using ShellHandler = std::function<bool(const std::string& routeName)>;
  virtual Subscription setShellHandler(ShellHandler handler) = 0;
  /// Asks the top page to close (a guarded page asks first).
  virtual void pop() = 0;
};

/// The back arrow of a page pushed over the shell, named `name`: it asks the
/// navigator holding it to close the page.
Gtk::Widget* navigatorBackButton(const std::string& name);

}  // namespace tarvex
