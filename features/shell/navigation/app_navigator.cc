// SPDX-License-Identifier: MIT
#include "features/shell/navigation/app_navigator.h"

#include <gtkmm/button.h>
#include <gtkmm/widget.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/buttons.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

namespace {
// Keeps a navigator pointer on a widget as GObject data and finds it by climbing the parents, so
// the nearest marked ancestor wins. The back button looks it up at each click, since it has no
// parent yet when made.
const char* const kAppNavigatorKey = "tarvex-app-navigator";
}  // namespace

AppNavigator* AppNavigator::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (void* navigator = g_object_get_data(G_OBJECT(at->gobj()), kAppNavigatorKey))
      return static_cast<AppNavigator*>(navigator);
  }
  return nullptr;
}

// Stored without a destroy function, so the widget does not own the navigator: clear the entry
// with null before the navigator goes away.
void AppNavigator::setOn(Gtk::Widget& widget, AppNavigator* navigator) {
  g_object_set_data(G_OBJECT(widget.gobj()), kAppNavigatorKey, navigator);
}

Gtk::Widget* navigatorBackButton(const std::string& name) {
  auto* back = flatIconButton(IconCodes::arrowBack, name, std::string(currentL10n()->commonBack()),
                              {.size = 22, .centred = false});
  back->signal_clicked().connect([back] {
    if (auto* navigator = AppNavigator::of(*back)) navigator->pop();
  });
  return back;
}

}  // namespace tarvex
