// SPDX-License-Identifier: MIT
#include "presentation/routing/first_run_flow.h"

namespace tarvex {

// Steps through the first-run screens as they report their results. The start methods enter the
// flow at a given screen, the report methods advance it only from the screen they belong to, so a
// late or repeated report changes nothing, and back returns to the choice of mode. The shared
// state is the current screen plus two flags, one for the way back and one for a handled sign-in.
std::string_view routeNameOf(FirstRunScreen screen) {
  switch (screen) {
    case FirstRunScreen::startupMode: return "StartupModeRoute";
    case FirstRunScreen::clientSetup: return "ClientSetupRoute";
    case FirstRunScreen::adminSetup: return "AdminSetupRoute";
    case FirstRunScreen::signIn: return "AuthRoute";
    case FirstRunScreen::shell: return "RootRoute";
    case FirstRunScreen::none: break;
  }
  return {};
}

void FirstRunFlow::startAtModeChoice() {
  screen_ = FirstRunScreen::startupMode;
  adminSetupHasBack_ = false;
}

void FirstRunFlow::startAtSignIn() {
  // Already on the sign-in: signInHandled_ is left alone and re-armed only when the screen is
  // entered anew.
  if (screen_ == FirstRunScreen::signIn) return;
  screen_ = FirstRunScreen::signIn;
  signInHandled_ = false;
}

void FirstRunFlow::startAtAdminSetup() {
  // The early return keeps a way back that modeSelected granted when a guard asks for the same
  // screen again.
  if (screen_ == FirstRunScreen::adminSetup) return;
  screen_ = FirstRunScreen::adminSetup;
  adminSetupHasBack_ = false;
}

void FirstRunFlow::modeSelected(bool serverMode, bool hasAdmin) {
  if (screen_ != FirstRunScreen::startupMode) return;
  if (!serverMode) {
    screen_ = FirstRunScreen::clientSetup;
  } else if (hasAdmin) {
    startAtSignIn();
  } else {
    screen_ = FirstRunScreen::adminSetup;
    adminSetupHasBack_ = true;
  }
}

void FirstRunFlow::clientConnected(bool ok) {
  if (ok && screen_ == FirstRunScreen::clientSetup) startAtSignIn();
}

void FirstRunFlow::adminCreated(bool ok) {
  if (ok && screen_ == FirstRunScreen::adminSetup) startAtSignIn();
}

bool FirstRunFlow::signedIn(bool ok) {
  if (!ok || signInHandled_ || screen_ != FirstRunScreen::signIn) return false;
  signInHandled_ = true;
  screen_ = FirstRunScreen::shell;
  return true;
}

FirstRunUndo FirstRunFlow::back(bool serverRunning, bool clientConnectedOrTrying) {
  FirstRunUndo undo;
  if (screen_ == FirstRunScreen::adminSetup && !adminSetupHasBack_) return undo;
  undo.stopServer = serverRunning;
  // Read before startAtModeChoice below, which overwrites screen_.
  undo.disconnectClient = screen_ == FirstRunScreen::signIn && clientConnectedOrTrying;
  startAtModeChoice();
  return undo;
}

}  // namespace tarvex
