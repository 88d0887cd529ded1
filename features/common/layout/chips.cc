// SPDX-License-Identifier: MIT
#include "features/common/layout/chips.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"

namespace tarvex {
namespace {

// Makes two kinds of chip: a passive label whose look is fixed when it is built, and a button that
// can be selected. TarvexChip turns its colour tokens into a small CSS provider of its own, while
// TarvexFilterChip depends on this sheet and a "selected" class. A click on a filter chip only
// reports to its callback; the selected state changes through setSelected, so the owner decides
// it.
const ComponentCss chipsCss("chips", R"(
box.tarvex-chip { min-height: 24px; padding: 0 8px; border-radius: 12px; border: 1px solid transparent; }
box.tarvex-chip label { font-family: "Poppins"; font-size: 12px; font-weight: 600; }
button.tarvex-filter-chip { min-height: 32px; padding: 0 12px; border-radius: 8px; border: none; box-shadow: none;
  background-image: none; background-color: @surface_container_highest; color: @on_surface; }
button.tarvex-filter-chip label { font-family: "Poppins"; font-size: 13px; font-weight: 400; }
button.tarvex-filter-chip.selected { background-color: @primary_container; color: @on_primary_container; }
button.tarvex-filter-chip.selected label { font-weight: 600; }
button.tarvex-filter-chip:hover { background-image: image(alpha(@on_surface, 0.06)); }
)");

}  // namespace

TarvexChip::TarvexChip(Options options) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6) {
  // Checked before anything is built, so the label can be read below whenever there is no label
  // content.
  if (options.labelContent == nullptr && !options.label)
    throw std::invalid_argument("a chip without label content needs a label");
  get_style_context()->add_class("tarvex-chip");
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_START);

  // The chip's own colours, still named by tokens the theme defines.
  const std::string& fg = checkedColourToken(options.foreground);
  const std::string& bg = checkedColourToken(options.background);
  colours_ = Gtk::CssProvider::create();
  const int percent = std::clamp(options.backgroundPercent, 0, 100);
  char opacity[16];
  // The fraction is put together from whole numbers because printing a float follows the locale
  // and could give a decimal comma, which CSS rejects: 15 becomes "0.15" and 5 becomes "0.05".
  std::snprintf(opacity, sizeof opacity, "%d.%02d", percent / 100, percent % 100);
  const std::string background = percent == 100 ? "@" + bg : "alpha(@" + bg + ", " + opacity + ")";
  colours_->load_from_data("box.tarvex-chip { color: @" + fg + "; background-color: " + background +
                           "; border-color: alpha(@" + fg + ", 0.3); }");
  // The provider is attached to this widget's context alone, so chips with different colours can
  // share one selector. One step above application priority, it wins over rules at that level.
  get_style_context()->add_provider(colours_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);

  if (options.iconContent != nullptr) {
    // Gtk::manage hands the widget over to the chip, which then destroys it with itself. Given
    // content takes precedence over a plain icon, and likewise over a plain label below.
    pack_start(*Gtk::manage(options.iconContent), Gtk::PACK_SHRINK);
  } else if (options.icon) {
    pack_start(*Gtk::make_managed<IconGlyph>(*options.icon, 14), Gtk::PACK_SHRINK);
  }
  if (options.labelContent != nullptr) {
    pack_start(*Gtk::manage(options.labelContent), Gtk::PACK_SHRINK);
  } else {
    auto* label = Gtk::make_managed<Gtk::Label>(*options.label);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_name("chip-label");
    pack_start(*label, Gtk::PACK_SHRINK);
  }
  show_all();
}

TarvexFilterChip::TarvexFilterChip(std::string label, bool selected, std::function<void()> onSelected,
                                   Gtk::Widget* leadingIcon)
    : onSelected_(std::move(onSelected)) {
  get_style_context()->add_class("tarvex-filter-chip");
  set_relief(Gtk::RELIEF_NORMAL);
  set_valign(Gtk::ALIGN_CENTER);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (leadingIcon != nullptr) row->pack_start(*Gtk::manage(leadingIcon), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  text->set_name("filter-chip-label");
  row->pack_start(*text, Gtk::PACK_SHRINK);
  add(*row);
  row->show_all();
  setSelected(selected);
}

void TarvexFilterChip::setSelected(bool selected) {
  selected_ = selected;
  setCssClass(*this, "selected", selected);
}

// The callback comes last and nothing is touched after it, since it may rebuild the row of chips;
// an empty callback is allowed.
void TarvexFilterChip::on_clicked() {
  Gtk::Button::on_clicked();
  if (onSelected_) onSelected_();
}

}  // namespace tarvex
