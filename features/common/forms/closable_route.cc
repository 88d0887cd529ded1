// SPDX-License-Identifier: MIT
#include "features/common/forms/closable_route.h"

#include <gtkmm/widget.h>

#include <algorithm>

namespace tarvex {
namespace {

// Ties widgets to their closable route through data stored on the route's root widget under this
// key, and keeps the close interceptors as a stack whose last entry answers a request.
const char* const kRouteKey = "tarvex-closable-route";

}  // namespace

void ClosableRoute::attach(Gtk::Widget& root, const std::shared_ptr<ClosableRoute>& route) {
  // The widget holds only a weak pointer, so it never keeps its route alive. GObject deletes it
  // with the widget or when a later attach replaces it.
  auto* weak = new std::weak_ptr<ClosableRoute>(route);
  g_object_set_data_full(G_OBJECT(root.gobj()), kRouteKey, weak,
                         [](gpointer data) { delete static_cast<std::weak_ptr<ClosableRoute>*>(data); });
}

std::shared_ptr<ClosableRoute> ClosableRoute::enclosing(Gtk::Widget& widget) {
  for (GtkWidget* at = widget.gobj(); at != nullptr; at = gtk_widget_get_parent(at)) {
    // The nearest registration ends the climb even when its route is gone: the result is then
    // null, not an outer route.
    if (auto* weak = static_cast<std::weak_ptr<ClosableRoute>*>(g_object_get_data(G_OBJECT(at), kRouteKey)))
      return weak->lock();
  }
  return nullptr;
}

ClosableRoute::InterceptorId CloseInterceptors::add(std::function<void()> onCloseRequested) {
  // Ids start at 1 and are not reused, so removing an id twice does nothing.
  const auto id = ++nextId_;
  entries_.push_back({id, std::make_shared<std::function<void()>>(std::move(onCloseRequested))});
  return id;
}

void CloseInterceptors::remove(ClosableRoute::InterceptorId id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

bool CloseInterceptors::intercept() const {
  if (entries_.empty())
    return false;
  // A copy: the interceptor may remove itself.
  auto onCloseRequested = entries_.back().onCloseRequested;
  (*onCloseRequested)();
  return true;
}

}  // namespace tarvex
