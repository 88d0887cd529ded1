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

/// The texts `widget` shows in its visible labels, one space apart, icon
/// glyphs left out.
std::string shownTextOf(Gtk::Widget& widget);

/// Installs, for every control of the process, the rule for a control given
/// no name of its own: a button, toggle, switch or drop-down is said by its
/// tooltip, else by the texts it shows (never by an icon font's glyph, which
/// GTK would take as a button's text); a text field by its tooltip, else by
/// its placeholder. Later calls do nothing.
void installAccessibleNameRule();

}  // namespace tarvex
