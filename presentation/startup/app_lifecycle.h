// SPDX-License-Identifier: MIT
#pragma once
// The application's lifecycle as the window shows it, and what the shell does
// at each change: a window that is iconified is paused, one that is shown
// without the focus is inactive, one that has the focus is resumed.
#include <optional>

namespace tarvex {

class ProviderContainer;

enum class AppLifecycleState { resumed, inactive, paused };

AppLifecycleState lifecycleStateOf(bool iconified, bool focused);

/// Turns the window's iconified and focus changes into lifecycle changes and
/// reacts to them: on resume a client that is not connected is told to
/// reconnect at once.
class AppLifecycleObserver {
 public:
  explicit AppLifecycleObserver(ProviderContainer& container) : container_(container) {}

  /// The window's current iconified and focus flags; a change of the
  /// lifecycle state is handled and returned.
  std::optional<AppLifecycleState> windowChanged(bool iconified, bool focused);
  std::optional<AppLifecycleState> state() const { return state_; }

  /// The reaction to a return to the foreground.
  void onAppResumed();

 private:
  ProviderContainer& container_;
  std::optional<AppLifecycleState> state_;
};

}  // namespace tarvex
