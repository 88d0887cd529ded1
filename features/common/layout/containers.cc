// SPDX-License-Identifier: MIT
#include "features/common/layout/containers.h"

#include <gtkmm/label.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

// Builds plain framed boxes and a section heading out of GTK boxes. The constructors only pack
// children and add style classes; the look comes from the rules below, matched by those classes,
// so a class renamed in one place must be renamed in the other. The two frames leave showing the
// child to the caller, while the heading shows its own parts.
const ComponentCss containersCss("containers", R"(
box.tarvex-outliner-container { background-color: @surface_container_highest; border-radius: 12px; padding: 20px;
  border: 2px solid alpha(@outline, 0.3); }
box.tarvex-section-label { color: @primary; }
box.tarvex-section-label label.tarvex-section-title { font-family: "Poppins"; font-size: 16px; font-weight: 700; }
)");

}  // namespace

TarvexContainer::TarvexContainer(Gtk::Widget& child) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  get_style_context()->add_class("tarvex-card");  // the theme's card
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
}

TarvexOutlinerContainer::TarvexOutlinerContainer(Gtk::Widget& child) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  get_style_context()->add_class("tarvex-outliner-container");
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
}

SectionLabel::SectionLabel(int icon, const std::string& title) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
  get_style_context()->add_class("tarvex-section-label");
  pack_start(*Gtk::make_managed<IconGlyph>(icon, 20), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(title);
  text->get_style_context()->add_class("tarvex-section-title");
  text->set_name("section-label-title");
  // With an ellipsis allowed, a long title no longer forces its full width on the parent.
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  // The label fills the spare width, so its text is held at the start, beside the icon.
  text->set_xalign(0);
  pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace tarvex
