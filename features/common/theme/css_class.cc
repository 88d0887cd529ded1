// SPDX-License-Identifier: MIT
#include "features/common/theme/css_class.h"

#include <gtkmm/widget.h>

#include <stdexcept>

namespace tarvex {

// Switches a CSS class on a widget, and vets colour token names before they go into CSS text.
void setCssClass(Gtk::Widget& widget, const char* cssClass, bool on) {
  if (on)
    widget.get_style_context()->add_class(cssClass);
  else
    widget.get_style_context()->remove_class(cssClass);
}

// Returns its own argument, so the result lives no longer than the string passed in.
const std::string& checkedColourToken(const std::string& token) {
  if (token.empty()) throw std::invalid_argument("empty colour token");
  // Plain ASCII ranges, whatever the locale: "text_primary" passes, "text-primary" throws at the
  // hyphen.
  for (char c : token)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      throw std::invalid_argument("not a colour token: " + token);
  return token;
}

}  // namespace tarvex
