// SPDX-License-Identifier: MIT
#pragma once
// The way from a launch (or a sign-out) to the shell: the choice of mode,
// then the client set-up or, on a server, the administrator set-up when no
// administrator exists, then the sign-in. The screens only report; this
// machine says which screen follows and what a way back must undo.
#include <string_view>

namespace tarvex {

enum class FirstRunScreen { none, startupMode, clientSetup, adminSetup, signIn, shell };

std::string_view routeNameOf(FirstRunScreen screen);

/// What leaving a set-up screen backwards must undo before the choice of
/// mode shows again (the mode returns to local and the saved sync settings
/// are cleared in every case).
struct FirstRunUndo {
  bool stopServer = false;
  bool disconnectClient = false;
};

class FirstRunFlow {
 public:
  FirstRunScreen screen() const { return screen_; }
  /// Whether the administrator set-up offers a way back (it does when the
  /// flow led there from the choice of mode, not when a guard of the shell did).
  bool adminSetupHasBack() const { return adminSetupHasBack_; }

  /// Nobody signed in in local mode.
  void startAtModeChoice();
  /// Nobody signed in on a server or a client: straight to the sign-in.
  void startAtSignIn();
  /// A server without administrator, reached without the choice of mode.
  void startAtAdminSetup();

  /// The choice of mode reported: server mode runs (and whether an
  /// administrator exists), or client mode was chosen.
  void modeSelected(bool serverMode, bool hasAdmin);
  void clientConnected(bool ok);
  void adminCreated(bool ok);
  /// True only for the first success reported by the sign-in screen shown:
  /// the set-up screens go and the shell opens once.
  bool signedIn(bool ok);
  /// Back from the administrator set-up or the sign-in: what to undo; the
  /// choice of mode shows again.
  FirstRunUndo back(bool serverRunning, bool clientConnectedOrTrying);

 private:
  FirstRunScreen screen_ = FirstRunScreen::none;
  bool adminSetupHasBack_ = false;
  bool signInHandled_ = false;
};

}  // namespace tarvex
