// SPDX-License-Identifier: MIT
#pragma once
// The argument records of the set-up and sign-in routes: the callbacks
// through which their screens report (they never navigate themselves).
#include <functional>

namespace tarvex {

struct StartupModeRouteArgs {
  /// True once server mode runs, false when client mode was chosen.
  std::function<void(bool isServer)> onModeSelected;
};

struct ClientSetupRouteArgs {
  /// True once connected to a server.
  std::function<void(bool ok)> onConnected;
  /// The user left the set-up (the device is back in local mode).
  std::function<void()> onClose;
};

struct AdminSetupRouteArgs {
  /// True once the first administrator exists, false when creating it failed.
  std::function<void(bool ok)> onSetup;
  /// Back to the choice of mode; none: the screen offers no way back.
  std::function<void()> onBack{};
};

struct AuthRouteArgs {
  /// True once a user is signed in, false when an attempt failed.
  std::function<void(bool success)> onLogin;
  /// Back to the choice of mode.
  std::function<void()> onBack;
};

}  // namespace tarvex
