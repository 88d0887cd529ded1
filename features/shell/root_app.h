// SPDX-License-Identifier: MIT
#pragma once
// The application's root: one provider container for the process, the
// window's RootOverlay with the first screen in it, and the road of every
// error nobody caught to the screen.
//
// While it lives it is the process's uncaught-error, GTK-exception and
// platform-error handler (each goes to AppErrorReporter with its context),
// the reporter's listener (publishing to the notification holder) and its
// frame scheduler; it shows each published notification after the current
// frame as an error snackbar, follows the language and theme settings, and
// reacts to the window's lifecycle.
#include <functional>
#include <memory>
#include <vector>

#include "core/providers/provider_container.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class RootOverlay;
class StackNavigator;

struct RootAppOptions {
  /// Provider overrides of the process's container (tests).
  std::vector<Override> overrides;
};

class RootApp {
 public:
  explicit RootApp(RootAppOptions options);
  RootApp();
  /// Clears the reporter's listener, removes the notification host and gives
  /// back the handlers it installed.
  ~RootApp();
  RootApp(const RootApp&) = delete;
  RootApp& operator=(const RootApp&) = delete;

  /// The widget to put in the window: the RootOverlay.
  Gtk::Widget& widget();
  RootOverlay& overlay();
  /// The page stack in the overlay's content, started on the initial route.
  StackNavigator& navigator();
  ProviderContainer& container();

  /// The first frame is on screen (the engine's "first-frame", or the window's
  /// first paint, whichever comes first): the background services start. Only
  /// the first call does anything.
  void firstFrameShown();
  /// The host of the error notifications; null until inserted.
  Gtk::Widget* notificationHost();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvex
