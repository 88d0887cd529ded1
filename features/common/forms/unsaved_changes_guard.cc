// SPDX-License-Identifier: MIT
#include "features/common/forms/unsaved_changes_guard.h"

#include "core/async/main_context.h"
#include "features/common/dialogs/show_dialog.h"

namespace tarvex {

// Holds back a route's close until the dirty check or the user's answer settles it. The
// constructor and later hierarchy changes look for an enclosing route until one is found, and
// arm() then puts one interceptor on it. A close request spawns decide() in scope_, and resolving_
// drops requests that come meanwhile. Leaving removes the interceptor before closeNow(), while
// staying keeps it for the next request.
UnsavedChangesGuard::UnsavedChangesGuard(std::function<bool()> isDirty, Gtk::Widget& child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), isDirty_(std::move(isDirty)) {
  set_name("unsaved-changes-guard");
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { captureRoute(); });
  captureRoute();
}

UnsavedChangesGuard::~UnsavedChangesGuard() {
  // A guard taken off a route that stays open leaves no stale interceptor.
  if (auto route = route_.lock(); route && interceptor_ != 0)
    route->removeCloseInterceptor(interceptor_);
}

void UnsavedChangesGuard::captureRoute() {
  if (captured_)
    return;
  auto route = ClosableRoute::enclosing(*this);
  if (!route)
    return;
  captured_ = true;
  route_ = route;
  arm();
}

void UnsavedChangesGuard::arm() {
  auto route = route_.lock();
  if (interceptor_ != 0 || resolving_ || leaving_ || !route)
    return;
  interceptor_ = route->addCloseInterceptor([this] { onCloseRequested(); });
}

void UnsavedChangesGuard::onCloseRequested() {
  if (resolving_ || leaving_)
    return;
  resolving_ = true;
  scope_.spawn(decide());
}

Task<void> UnsavedChangesGuard::decide() {
  co_await resumeOnMain();  // after the event that asked
  bool leave = true;
  if (isDirty_ && isDirty_()) {
    auto question = showDiscardChangesDialog(*this);
    leave = co_await std::move(question);
  }
  resolving_ = false;
  // Looked up again after the waits: the route is held weakly and may have closed or gone
  // meanwhile.
  auto route = route_.lock();
  if (!route || route->isClosed())
    co_return;
  if (!leave)
    co_return;  // still armed: the next request asks again
  leaving_ = true;
  route->removeCloseInterceptor(interceptor_);
  interceptor_ = 0;
  route->closeNow();
}

}  // namespace tarvex
