// SPDX-License-Identifier: MIT
#include "features/shell/navigation/app_navigator.h"

#include <gtkmm/widget.h>

namespace tarvex {

namespace {
const char* const kAppNavigatorKey = "tarvex-app-navigator";
}  // namespace

AppNavigator* AppNavigator::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (void* navigator = g_object_get_data(G_OBJECT(at->gobj()), kAppNavigatorKey))
      return static_cast<AppNavigator*>(navigator);
  }
  return nullptr;
}

void AppNavigator::setOn(Gtk::Widget& widget, AppNavigator* navigator) {
  g_object_set_data(G_OBJECT(widget.gobj()), kAppNavigatorKey, navigator);
}

}  // namespace tarvex
