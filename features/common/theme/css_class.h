// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Adds the CSS class to the widget when `on`, removes it otherwise.
void setCssClass(Gtk::Widget& widget, const char* cssClass, bool on);

/// The token name, checked to be one that may be written into CSS (letters,
/// digits and "_"); std::invalid_argument otherwise.
const std::string& checkedColourToken(const std::string& token);

}  // namespace tarvex
