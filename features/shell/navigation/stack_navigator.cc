// SPDX-License-Identifier: MIT
#include "features/shell/navigation/stack_navigator.h"

#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <optional>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "core/utils/stack_trace.h"
#include "features/common/dialogs/dialog_route.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/closable_route.h"
#include "features/common/overlay/root_overlay.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/root/open_working_turn.h"
#include "presentation/routing/route_args.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {

namespace {

// Keeps a stack of pages and shows the last one. push and navigateTo start navigate, which gathers
// what the guards need, decides, and then either acts on a refusal or has showPage build the page.
// A change of sign-in starts reevaluate, which drops the pages whose guards no longer pass. The
// first-run screens are opened by act and led on by flow_, until they are removed and the shell is
// pushed. The stack can change, or the navigator go, during a co_await, so steps that resume check
// WidgetLiveness before they touch the pages.
const std::vector<std::string> kFirstRunRoutes{"AuthRoute", "StartupModeRoute", "ClientSetupRoute", "AdminSetupRoute"};

// Counts a coroutine for as long as its frame holds this object, so the count drops again on
// co_return and on an exception alike.
struct Running {
  explicit Running(int& count) : count_(count) { ++count_; }
  ~Running() { --count_; }
  int& count_;
};

}  // namespace

// The closing side of one page. requestClose lets interceptors stop it, closeNow does not ask
// them, and both reach the navigator through close_.
class StackNavigator::PageRoute : public ClosableRoute {
 public:
  explicit PageRoute(std::function<void()> close) : close_(std::move(close)) {}
  InterceptorId addCloseInterceptor(std::function<void()> onCloseRequested) override {
    return interceptors_.add(std::move(onCloseRequested));
  }
  void removeCloseInterceptor(InterceptorId id) override { interceptors_.remove(id); }
  bool interceptsClose() const override { return !interceptors_.empty(); }
  void requestClose() override {
    // When an interceptor takes the request the page stays open; the interceptor may call closeNow
    // later.
    if (closed_ || interceptors_.intercept()) return;
    closeNow();
  }
  void closeNow() override {
    if (closed_) return;
    // Set before the callback runs, so a closeNow made from inside it returns at once and close_
    // runs at most once.
    closed_ = true;
    if (close_) close_();
  }
  bool isClosed() const override { return closed_; }
  // Cuts the link to the navigator, for when it removes the page itself or is being destroyed; a
  // later closeNow then calls nothing.
  void detach() { close_ = nullptr; }

 private:
  std::function<void()> close_;
  CloseInterceptors interceptors_;
  bool closed_ = false;
};

// A page is identified by its address, not its name, as two pages may share a name. The stack
// holds unique_ptrs, so the address stays the same when the vector grows.
struct StackNavigator::Page {
  std::string name;
  std::unique_ptr<Gtk::Widget> widget;
  std::shared_ptr<PageRoute> route;
};

// Opens no page; that waits for start(). The container and the overlay are kept by reference and
// must outlive the navigator.
StackNavigator::StackNavigator(ProviderContainer& container, RootOverlay& overlay,
                               std::map<std::string, RoutePageBuilder> pages)
    : container_(container), overlay_(overlay), factories_(std::move(pages)), stack_(std::make_unique<Gtk::Stack>()) {
  stack_->set_name("app-navigator");
  stack_->set_hexpand(true);
  stack_->set_vexpand(true);
  stack_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  // Sized by the page on top: a page beneath, laid out at the width it last
  // had, must not hold the window at its minimum.
  stack_->set_hhomogeneous(false);
  stack_->set_vhomogeneous(false);
  AppNavigator::setOn(*stack_, this);
  // Layers (dialogs, pop-overs) lie beside the stack: they find it through the overlay.
  AppNavigator::setOn(overlay_, this);
  stack_->show();
  overlay_.setContent(*stack_);
  const WidgetLiveness alive(*stack_);
  // The event's value is ignored: reevaluate reads the current user itself through gatherInputs.
  authChanges_ = container_.read(signInProvider.notifier())->authStateChanges().listen([this, alive](const bool&) {
    if (alive.alive()) scope_.spawn(reevaluate());
  });
  // The overlay may enter a window later or move to another one, and the key handler must follow
  // it.
  hierarchyChanged_ = overlay_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { watchEscape(); });
  // Called once directly too, as the signal reports only later changes and the overlay may already
  // be in a window.
  watchEscape();
}

// Escape is the desktop's back key: it closes the top page (a guarded page
// asks first) when a page lies over another and no dialog is open, which
// answers it itself.
void StackNavigator::watchEscape() {
  // Dropped first, so the handler neither stays on the former window nor runs twice on the same
  // one.
  escapePressed_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(overlay_.get_toplevel());
  // Outside a window, get_toplevel gives a widget that is not a Gtk::Window. Nothing is connected
  // then, until the hierarchy changes again.
  if (window == nullptr) return;
  // Connected after the default handler, so a focused widget that uses Escape gets it first and
  // this one never sees the key.
  escapePressed_ = window->signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Escape || pages_.size() < 2 || hasOpenDialog(overlay_)) return false;
        // The key counts as handled even when an interceptor keeps the page open.
        pop();
        return true;
      },
      /*after=*/true);
}

StackNavigator::~StackNavigator() {
  WidgetLiveness(*stack_).end();  // the steps and callbacks of every page see it gone
  hierarchyChanged_.disconnect();
  escapePressed_.disconnect();
  authChanges_.cancel();
  scope_.requestStop();
  // The overlay is not owned here and lives on, so its pointer to this navigator must be cleared;
  // the stack goes with the navigator.
  AppNavigator::setOn(overlay_, nullptr);
  // Detached before the widgets are destroyed, so a close requested on the way down does not reach
  // removePage while the vector is being cleared.
  for (auto& page : pages_) page->route->detach();
  pages_.clear();
}

// Goes through the guards like other pushes, so the first page seen may be a first-run screen
// instead of the shell.
void StackNavigator::start() { push(std::string(kInitialRoute)); }

// Returns without waiting for the guards, so topPage() may still give the old page right
// afterwards. The page goes over the whole shell.
void StackNavigator::push(const std::string& routeName, std::any arguments) {
  scope_.spawn(navigate(routeName, std::move(arguments), false));
}

// Offers the route to the shell first, which can show it as a tab; it becomes a page on the stack
// only if the shell does not take it.
void StackNavigator::navigateTo(const std::string& routeName) { scope_.spawn(navigate(routeName, {}, true)); }

void StackNavigator::pop() {
  if (pages_.empty()) return;
  pages_.back()->route->requestClose();
}

Subscription StackNavigator::setShellHandler(ShellHandler handler) {
  // If the old shell got 1 and the new one 2, the end of subscription 1 finds 2 here and changes
  // nothing.
  const int id = ++shellHandlerId_;
  shellHandler_ = std::move(handler);
  const WidgetLiveness alive(*stack_);
  // A shell that goes after a newer one has registered leaves the newer one's in place.
  return Subscription([this, alive, id] {
    if (alive.alive() && shellHandlerId_ == id) shellHandler_ = nullptr;
  });
}

// Listed from the bottom of the stack to the top.
std::vector<std::string> StackNavigator::stackNames() const {
  std::vector<std::string> names;
  for (const auto& page : pages_) names.push_back(page->name);
  return names;
}

// The pointers stay owned by the navigator, so they must not be kept beyond the page's removal.
std::vector<Gtk::Widget*> StackNavigator::pages() const {
  std::vector<Gtk::Widget*> widgets;
  for (const auto& page : pages_) widgets.push_back(page->widget.get());
  return widgets;
}

Gtk::Widget* StackNavigator::topPage() const { return pages_.empty() ? nullptr : pages_.back()->widget.get(); }

bool StackNavigator::onStack(const std::string& name) const {
  return std::any_of(pages_.begin(), pages_.end(), [&](const auto& page) { return page->name == name; });
}

// ---- guards -------------------------------------------------------------------

Task<GuardInputs> StackNavigator::gatherInputs(std::vector<RouteGuard> guards) {
  GuardInputs inputs;
  inputs.mode = container_.read(syncModeProvider);
  inputs.user = container_.read(signInProvider.notifier())->state().user;
  inputs.serverRunning = container_.read(syncServerProvider).isRunning;
  // The two lookups below are awaited and may fail, so they run only when these guards need them
  // in this mode.
  const GuardNeeds needs = needsOf(guards, inputs.mode);
  if (needs.hasAdmin) {
    auto asking = container_.read(usersRepositoryProvider)->hasAdmin();
    inputs.hasAdmin = co_await std::move(asking);
  }
  // The turn is only asked for a selling user; the guard refuses the others first.
  if (needs.turn && inputs.user && isSellingRole(inputs.user->role)) {
    auto reading = container_.read(workingTurnRepositoryProvider)->getOpenTurn();
    std::optional<WorkingTurn> turn = co_await std::move(reading);
    inputs.turnOpen = isTurnOpen(turn);
  }
  co_return inputs;
}

// The name and the arguments are taken by value because the coroutine can outlive the caller's
// variables.
Task<void> StackNavigator::navigate(std::string routeName, std::any arguments, bool toShell) {
  Running running(running_);
  const WidgetLiveness alive(*stack_);
  const std::vector<RouteGuard> guards = guardsOnTheWay(routeName);
  GuardInputs inputs;
  try {
    auto gathering = gatherInputs(guards);
    inputs = co_await std::move(gathering);
  } catch (const OperationCancelled&) {
    // A cancelled step is no error to show the user, so it passes on without a notification.
    throw;
  } catch (...) {
    if (alive.alive())
      container_.read(notificationProvider.notifier())->notifyCaught(std::current_exception(), captureStackTrace(1));
    // When the inputs cannot be read the route is not opened: a failed check counts as a refusal.
    co_return;
  }
  if (!alive.alive()) co_return;
  const GuardOutcome outcome = decideGuards(guards, inputs);
  if (outcome != GuardOutcome::proceed) {
    // The requested route is dropped, not remembered: after the sign-in, onSignedIn leads to the
    // shell.
    act(outcome);
    co_return;
  }
  if (toShell && shellHandler_) {
    const std::vector<const RouteNode*> chain = routeChain(routeName);
    // kInitialRoute alone gives a chain of 1 and is the shell itself, so it is never offered to
    // the shell as a tab.
    const bool insideShell = chain.size() > 1 && chain.front()->name == kInitialRoute;
    // False from the handler means the shell did not take the route, and it is opened as a page
    // below.
    if (insideShell && shellHandler_(routeName)) co_return;
  }
  // This holds the stack to one shell; other routes may lie on it more than once.
  if (routeName == kInitialRoute && onStack(routeName)) co_return;
  showPage(routeName, std::move(arguments));
}

Task<void> StackNavigator::reevaluate() {
  Running running(running_);
  const WidgetLiveness alive(*stack_);
  std::vector<Page*> pages;
  // The loop runs over a copy of the pointers because removePage shortens pages_ on the way.
  for (auto& page : pages_) pages.push_back(page.get());
  std::optional<GuardOutcome> firstRun;
  for (Page* page : pages) {
    const std::vector<RouteGuard> guards = guardsOnTheWay(page->name);
    // A page without guards stays, whoever is signed in.
    if (guards.empty()) continue;
    auto gathering = gatherInputs(guards);
    GuardInputs inputs = co_await std::move(gathering);
    if (!alive.alive()) co_return;
    const bool stillThere = std::any_of(pages_.begin(), pages_.end(), [&](const auto& p) { return p.get() == page; });
    if (!stillThere) continue;
    const GuardOutcome outcome = decideGuards(guards, inputs);
    if (outcome == GuardOutcome::proceed) continue;
    // A page the user now held (or nobody) may not see goes: nothing of the
    // previous user stays on the stack under the sign-in.
    removePage(page);
    // The two plain refusals remove their page without a notice. Of the outcomes that open a
    // screen, the first from the bottom counts: if the shell needs a sign-in and a page above it a
    // role, just the sign-in appears.
    if (outcome != GuardOutcome::refuseUnauthorized && outcome != GuardOutcome::refuseNoOpenTurn && !firstRun)
      firstRun = outcome;
  }
  // Done after the loop, so the new screen is opened once and lies on what is left of the stack.
  if (firstRun) act(*firstRun);
}

void StackNavigator::act(GuardOutcome outcome) {
  auto notifications = container_.read(notificationProvider.notifier());
  switch (outcome) {
    case GuardOutcome::proceed: return;
    case GuardOutcome::refuseUnauthorized: notifications->notify(AppException::unauthorized()); return;
    case GuardOutcome::refuseNoOpenTurn: notifications->notify(AppException::noOpenWorkingTurn()); return;
    case GuardOutcome::showStartupMode:
      // Several refused navigations can end here, and the check keeps them from piling up the same
      // screen.
      if (!onStack("StartupModeRoute")) showStartupMode();
      return;
    case GuardOutcome::showSignIn:
      if (!onStack("AuthRoute")) showSignIn();
      return;
    case GuardOutcome::showAdminSetup:
      // Opened by a guard, with no mode choice before it, so the page gets no way back.
      if (!onStack("AdminSetupRoute")) showAdminSetup(false);
      return;
  }
}

// ---- pages --------------------------------------------------------------------

void StackNavigator::showPage(const std::string& routeName, std::any arguments) {
  auto factory = factories_.find(routeName);
  if (factory == factories_.end()) {
    AppLogger::warning("No page for route " + routeName);
    return;
  }
  std::unique_ptr<Gtk::Widget> widget;
  // Nothing has been added yet, so a factory that throws leaves the stack unchanged. Callers that
  // go on to use the top page must check its name.
  try {
    widget = factory->second(container_, arguments);
  } catch (...) {
    container_.read(notificationProvider.notifier())->notifyCaught(std::current_exception(), captureStackTrace(1));
    return;
  }
  auto page = std::make_unique<Page>();
  page->name = routeName;
  page->widget = std::move(widget);
  Page* raw = page.get();
  const WidgetLiveness alive(*stack_);
  page->route = std::make_shared<PageRoute>([this, alive, raw] {
    if (alive.alive()) removePage(raw);
  });
  ClosableRoute::attach(*page->widget, page->route);
  // Gtk::Stack does not switch to a hidden child, so the page must be shown before refresh()
  // selects it.
  page->widget->show();
  stack_->add(*page->widget);
  pages_.push_back(std::move(page));
  refresh();
}

void StackNavigator::removePages(const std::vector<std::string>& names) {
  // Collected first, as removePage erases from the vector and would break a loop over it. Every
  // page with a listed name goes, duplicates included.
  std::vector<Page*> doomed;
  for (auto& page : pages_)
    if (std::find(names.begin(), names.end(), page->name) != names.end()) doomed.push_back(page.get());
  for (Page* page : doomed) removePage(page);
}

void StackNavigator::removePage(Page* page) {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) { return p.get() == page; });
  // A page that has already gone is simply not found, so a second removal does nothing.
  if (it == pages_.end()) return;
  // Ownership is taken out before the erase, which would otherwise destroy the page right here.
  std::unique_ptr<Page> gone = std::move(*it);
  pages_.erase(it);
  gone->route->detach();
  stack_->remove(*gone->widget);
  refresh();
  // The page may be the one whose callback is running: it goes once that has returned.
  Glib::signal_idle().connect_once([gone = std::shared_ptr<Page>(std::move(gone))] {});
}

// With an empty stack there is nothing to select and the call does nothing.
void StackNavigator::refresh() {
  if (!pages_.empty()) stack_->set_visible_child(*pages_.back()->widget);
}

// ---- the first-run flow --------------------------------------------------------

void StackNavigator::showStartupMode() {
  flow_.startAtModeChoice();
  const WidgetLiveness alive(*stack_);
  showPage("StartupModeRoute", StartupModeRouteArgs{[this, alive](bool isServer) {
             if (alive.alive()) onModeSelected(isServer);
           }});
}

void StackNavigator::onModeSelected(bool isServer) {
  if (isServer) {
    // The server path must first ask whether an administrator exists; the client path can open its
    // page at once.
    scope_.spawn(afterServerStarted());
    return;
  }
  flow_.modeSelected(false, false);
  const WidgetLiveness alive(*stack_);
  ClientSetupRouteArgs args;
  args.onConnected = [this, alive](bool ok) {
    if (!alive.alive()) return;
    flow_.clientConnected(ok);
    // If flow_ has not moved on to the sign-in, the set-up page stays on top.
    if (flow_.screen() == FirstRunScreen::signIn && !onStack("AuthRoute")) showSignIn();
  };
  // Back from the set-up: the mode choice again, which lies under it.
  args.onClose = [this, alive] {
    // Called by the set-up page itself: it goes once its handler has returned.
    postToMain([this, alive] {
      // Checked when the posted step runs, since the navigator may go between the posting and that
      // moment.
      if (!alive.alive()) return;
      flow_.startAtModeChoice();
      removePages({"ClientSetupRoute"});
    });
  };
  showPage("ClientSetupRoute", std::move(args));
}

Task<void> StackNavigator::afterServerStarted() {
  const WidgetLiveness alive(*stack_);
  auto asking = container_.read(usersRepositoryProvider)->hasAdmin();
  const bool hasAdmin = co_await std::move(asking);
  if (!alive.alive()) co_return;
  flow_.modeSelected(true, hasAdmin);
  // The set-up gets a way back here because the user came from the mode choice.
  if (flow_.screen() == FirstRunScreen::adminSetup) showAdminSetup(true);
  if (flow_.screen() == FirstRunScreen::signIn && !onStack("AuthRoute")) showSignIn();
}

void StackNavigator::showAdminSetup(bool withBack) {
  // Opened by a guard, the page has no earlier step that set flow_; with a way back,
  // afterServerStarted has already done so.
  if (!withBack) flow_.startAtAdminSetup();
  const WidgetLiveness alive(*stack_);
  AdminSetupRouteArgs args;
  args.onSetup = [this, alive](bool ok) {
    if (!alive.alive()) return;
    flow_.adminCreated(ok);
    if (flow_.screen() != FirstRunScreen::signIn) return;
    // The new administrator may already be signed in, in which case the sign-in page is skipped
    // and the shell opened.
    if (container_.read(signInProvider.notifier())->state().signedIn()) {
      removePages(kFirstRunRoutes);
      push(std::string(kInitialRoute));
    } else if (!onStack("AuthRoute")) {
      showSignIn();
    }
  };
  std::function<void()> back;
  if (withBack) back = [this, alive] {
    if (alive.alive()) scope_.spawn(backToModeChoice());
  };
  args.onBack = back;
  showPage("AdminSetupRoute", std::move(args));
  // A back action never pops the page: it asks to change mode, when it may.
  if (!pages_.empty() && pages_.back()->name == "AdminSetupRoute")
    pages_.back()->route->addCloseInterceptor([back] {
      // Without a back action the request is just swallowed: pop() and Escape leave the page where
      // it is.
      if (back) back();
    });
}

void StackNavigator::showSignIn() {
  flow_.startAtSignIn();
  const WidgetLiveness alive(*stack_);
  auto back = [this, alive] {
    if (alive.alive()) scope_.spawn(backToModeChoice());
  };
  showPage("AuthRoute", AuthRouteArgs{[this, alive](bool success) {
                                        if (alive.alive()) onSignedIn(success);
                                      },
                                      back});
  // showPage adds nothing when the factory is unknown or throws, so the name is checked; otherwise
  // the interceptor would land on the page beneath. With it, pop() leads to the mode choice
  // instead of closing the sign-in.
  if (!pages_.empty() && pages_.back()->name == "AuthRoute") pages_.back()->route->addCloseInterceptor(back);
}

void StackNavigator::onSignedIn(bool success) {
  // When flow_ does not accept the result, the sign-in page stays as it is.
  if (!flow_.signedIn(success)) return;
  removePages(kFirstRunRoutes);
  AppLogger::debug("AuthGuard: signed in, stack=" + std::to_string(pages_.size()) + " pages");
  // The shell can still lie under the sign-in if its guards passed in reevaluate; it is pushed
  // only when missing.
  if (!onStack(std::string(kInitialRoute))) push(std::string(kInitialRoute));
}

Task<void> StackNavigator::backToModeChoice() {
  const WidgetLiveness alive(*stack_);
  // Both states are read before flow_.back, which works out from them what has to be undone.
  const bool serverRunning = container_.read(syncServerProvider).isRunning;
  const bool clientActive = container_.read(syncClientProvider).state != SyncClientState::disconnected;
  const FirstRunUndo undo = flow_.back(serverRunning, clientActive);
  // If flow_ does not return to the mode choice, nothing is stopped, cleared or removed.
  if (flow_.screen() != FirstRunScreen::startupMode) co_return;
  if (undo.stopServer) {
    auto stopping = container_.read(syncServerProvider.notifier())->stop();
    co_await std::move(stopping);
  }
  if (undo.disconnectClient) {
    auto disconnecting = container_.read(syncClientProvider.notifier())->disconnect();
    co_await std::move(disconnecting);
  }
  if (!alive.alive()) co_return;
  // Runs after the server and the client connection have been taken down, so the mode changes once
  // neither is still being stopped.
  container_.read(syncModeProvider.notifier())->setLocalMode();
  auto clearing = container_.read(syncSettingsProvider.notifier())->clearSettings();
  co_await std::move(clearing);
  if (!alive.alive()) co_return;
  // Removes the page whose back action led here and also the old mode choice beneath it, so the
  // fresh one is the only one on the stack.
  removePages(kFirstRunRoutes);
  showStartupMode();
}

}  // namespace tarvex
