// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader would say nothing useful for: the controls Tab reaches
// whose accessible name is missing or an icon font's glyph.
#include <gtkmm/widget.h>

#include <string>
#include <vector>

namespace tarvex::widgettest {

/// The shown, sensitive, focusable controls under `widget` (buttons, text
/// fields, combo boxes, switches, check boxes) whose name for a screen reader
/// is empty or holds a private-use character, as "widget-name 'accessible name'".
std::vector<std::string> unnamedControls(Gtk::Widget& widget);

}  // namespace tarvex::widgettest
