// SPDX-License-Identifier: MIT
#pragma once
// Rules for a colour known only at run time (a colour the user chose for a
// record), given to one widget's own style context. Theme colours stay
// @tokens in the components' fragments.

#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Applies `css` to the widget's own node, above the theme, in place of what
/// an earlier call gave it; an empty text removes it.
void setOwnColourCss(Gtk::Widget& widget, const std::string& css);

}  // namespace tarvex
