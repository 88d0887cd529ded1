// SPDX-License-Identifier: MIT
#pragma once
// The application's navigator: a stack of pages shown one at a time (the top
// one), each page a ClosableRoute so an UnsavedChangesGuard inside it turns
// its close into a question. Before a route shows, the guards on the way to
// it run (asynchronously; each navigation answered once); a refusal is
// published through the notification holder and leaves the screen as it was.
// Nobody signed in leads through the first-run flow (the choice of mode, the
// client or administrator set-up, the sign-in), whose screens report through
// their route arguments. Every sign-in and sign-out runs the guards of the
// pages on the stack again.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/subscription.h"
#include "features/shell/navigation/app_navigator.h"
#include "features/shell/navigation/route_pages.h"
#include "presentation/routing/first_run_flow.h"
#include "presentation/routing/route_guards.h"

namespace Gtk {
class Stack;
}

namespace tarvex {

class ProviderContainer;
class RootOverlay;

class StackNavigator : public AppNavigator {
 public:
  /// Puts its page stack in the overlay's content.
  StackNavigator(ProviderContainer& container, RootOverlay& overlay,
                 std::map<std::string, RoutePageBuilder> pages = defaultRoutePages());
  ~StackNavigator() override;
  StackNavigator(const StackNavigator&) = delete;
  StackNavigator& operator=(const StackNavigator&) = delete;

  /// The first navigation: to the initial route, whose guards pick the first screen.
  void start();

  void push(const std::string& routeName, std::any arguments = {}) override;
  void navigateTo(const std::string& routeName) override;
  void pop() override;

  Subscription setShellHandler(ShellHandler handler) override;

  /// The route names on the stack, bottom first.
  std::vector<std::string> stackNames() const;
  /// The pages, bottom first.
  std::vector<Gtk::Widget*> pages() const;
  /// The top page; null on an empty stack.
  Gtk::Widget* topPage() const;
  /// Guard runs under way.
  bool navigating() const { return running_ > 0; }

 private:
  struct Page;
  class PageRoute;

  Task<void> navigate(std::string routeName, std::any arguments, bool toShell);
  Task<GuardInputs> gatherInputs(std::vector<RouteGuard> guards);
  Task<void> reevaluate();
  void act(GuardOutcome outcome);
  void showPage(const std::string& routeName, std::any arguments);
  void removePages(const std::vector<std::string>& names);
  void removePage(Page* page);
  bool onStack(const std::string& name) const;
  void refresh();

  // The first-run flow's screens and their callbacks.
  void showStartupMode();
  void showSignIn();
  void showAdminSetup(bool withBack);
  void onModeSelected(bool isServer);
  Task<void> afterServerStarted();
  void onSignedIn(bool success);
  Task<void> backToModeChoice();

  ProviderContainer& container_;
  RootOverlay& overlay_;
  std::map<std::string, RoutePageBuilder> factories_;
  std::unique_ptr<Gtk::Stack> stack_;
  std::vector<std::unique_ptr<Page>> pages_;
  FirstRunFlow flow_;
  ShellHandler shellHandler_;
  int shellHandlerId_ = 0;
  int running_ = 0;
  void watchEscape();

  Subscription authChanges_;
  sigc::connection hierarchyChanged_;
  sigc::connection escapePressed_;
  AsyncScope scope_;  // last: guard runs end before the rest goes
};

}  // namespace tarvex
