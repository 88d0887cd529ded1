// SPDX-License-Identifier: MIT
#include "features/shell/navigation/app_navigator.h"

#include <gtkmm/widget.h>

namespace tarvex {

// Until the navigator lands, no page is inside one.
AppNavigator* AppNavigator::of(Gtk::Widget&) { return nullptr; }

}  // namespace tarvex
