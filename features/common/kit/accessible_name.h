// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The name a screen reader says for `widget`: what an icon-only button, a
/// card made clickable or a text field shows only as a picture, a tooltip or
/// a placeholder. An empty text leaves the name as it was.
void setAccessibleName(Gtk::Widget& widget, const std::string& name);

/// The accessible name of `widget` ("" without one).
std::string accessibleNameOf(Gtk::Widget& widget);

}  // namespace tarvex
