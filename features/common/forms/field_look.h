// SPDX-License-Identifier: MIT
#pragma once
// What the text and number fields share: the label above, the error below.

#include <optional>
#include <string>

namespace Gtk {
class Label;
}

namespace tarvex {

/// A managed label above a field.
Gtk::Label* makeFieldLabel(const std::string& name, const std::string& text);
/// A managed, hidden error line under a field.
Gtk::Label* makeFieldError(const std::string& name);
/// Shows `text` on the error line, or hides it.
void showFieldError(Gtk::Label& error, const std::optional<std::string>& text);

}  // namespace tarvex
