// SPDX-License-Identifier: MIT
#include "features/common/theme/text_style.h"

#include <gtkmm/label.h>
#include <pango/pango.h>

namespace tarvex {

// Swaps a label's type-scale class for that of the given style and sets its line height through
// Pango.
void applyTextStyle(Gtk::Label& label, TextStyle style) {
  const TextStyleSpec& spec = textStyleSpec(style);
  auto context = label.get_style_context();
  // Clearing the whole scale first keeps a restyled label from carrying two of its classes.
  for (const TextStyleSpec& other : typeScale()) context->remove_class(std::string(other.cssClass));
  context->add_class(std::string(spec.cssClass));
  PangoAttrList* attributes = pango_attr_list_new();
  // Pango counts in 1/1024 of a unit: 24 px becomes 24576.
  pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(spec.lineHeightPx * PANGO_SCALE));
  gtk_label_set_attributes(label.gobj(), attributes);
  // The label holds its own reference by now.
  pango_attr_list_unref(attributes);
}

}  // namespace tarvex
