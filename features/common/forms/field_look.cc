// SPDX-License-Identifier: MIT
#include "features/common/forms/field_look.h"

#include <gtkmm/label.h>

#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

// Styles and builds the label and error line that fields share. The error line starts empty and
// hidden, and showFieldError fills and shows it or clears and hides it.
const ComponentCss fieldCss("form-field", R"(
.tarvex-field-label { font-size: 13px; font-weight: 500; color: @text_secondary; }
.tarvex-field-error { font-size: 12px; color: @error; }
.tarvex-field-button { min-width: 32px; min-height: 32px; padding: 0; color: @on_surface_variant; }
.tarvex-field-button:disabled { color: @disabled; }
.tarvex-field-prefix { color: @text_secondary; }
)");

}  // namespace

Gtk::Label* makeFieldLabel(const std::string& name, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name + "-label");
  label->get_style_context()->add_class("tarvex-field-label");
  label->set_xalign(0);
  // An empty label stays hidden when a parent calls show_all, so it takes no space above the
  // field.
  label->set_no_show_all(text.empty());
  return label;
}

Gtk::Label* makeFieldError(const std::string& name) {
  auto* error = Gtk::make_managed<Gtk::Label>();
  error->set_name(name + "-error");
  error->get_style_context()->add_class("tarvex-field-error");
  error->set_xalign(0);
  error->set_line_wrap(true);
  // Keeps show_all on the form from revealing the empty line; the direct show() in showFieldError
  // still works.
  error->set_no_show_all(true);
  return error;
}

void showFieldError(Gtk::Label& error, const std::optional<std::string>& text) {
  // Presence decides, not content: an empty string still shows the line.
  if (text) {
    error.set_text(*text);
    error.show();
  } else {
    error.set_text("");
    error.hide();
  }
}

}  // namespace tarvex
