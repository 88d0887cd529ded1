// SPDX-License-Identifier: MIT
#include "features/common/kpi/kpi_tile.h"

#include <gtkmm/label.h>

#include <cstdio>

#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"

namespace tarvex {
namespace {

// Builds a compact tile with a tinted icon box on the left and a column of title, value and
// optional caption on the right. The icon box starts from a neutral look, which a token class or a
// record's own ARGB colour can change. The ARGB path turns the number into CSS text through
// kpiHexColour and attaches it to that box alone.
const ComponentCss kpiTileCss("kpi_tile", R"(
box.kpi-tile { background-color: @surface_container_low; border-radius: 12px; padding: 12px 14px; border: 1px solid @outline_variant; }
box.kpi-tile-icon { border-radius: 8px; min-width: 36px; min-height: 36px; background-color: alpha(@on_surface_variant, 0.12); color: @on_surface_variant; }
box.kpi-tile-icon.kpi-tile-error { background-color: alpha(@error, 0.12); color: @error; }
box.kpi-tile-icon.kpi-tile-primary { background-color: alpha(@primary, 0.12); color: @primary; }
box.kpi-tile-icon.kpi-tile-tertiary { background-color: alpha(@tertiary, 0.12); color: @tertiary; }
.kpi-tile-title { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.kpi-tile-value { font-family: "Poppins"; font-size: 20px; font-weight: 700; color: @on_surface; }
.kpi-tile-caption { font-family: "Poppins"; font-size: 11px; color: @on_surface_variant; }
)");

}  // namespace

// Masks off the alpha byte and pads to six digits: 0xFF00A2B3 gives "#00a2b3". The mask also
// bounds the length, so the "#", six digits and the terminating null exactly fill the 8 bytes.
std::string kpiHexColour(std::int64_t argb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(argb & 0xFFFFFF));
  return text;
}

KpiTile::KpiTile(Options options) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  set_name(options.name);
  get_style_context()->add_class("kpi-tile");
  auto* iconBox = Gtk::make_managed<Gtk::Box>();
  iconBox->get_style_context()->add_class("kpi-tile-icon");
  // The token becomes a class suffix. The sheet above has variants for error, primary and
  // tertiary; with another token its neutral rule still applies.
  if (options.colour) iconBox->get_style_context()->add_class("kpi-tile-" + *options.colour);
  if (options.argb) {
    const std::string hex = kpiHexColour(*options.argb);
    // Uses the same recipe as the token variants, the full colour for the glyph and 12 % of it
    // behind, but as CSS of its own because a record's colour is not known to the sheet.
    setOwnColourCss(*iconBox, "* { color: " + hex + "; background-color: alpha(" + hex + ", 0.12); }");
  }
  auto* glyph = Gtk::make_managed<IconGlyph>(options.icon, 20);
  iconBox->set_center_widget(*glyph);
  iconBox->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*iconBox, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // Each line is named after its class and cut with an ellipsis.
  const auto line = [texts](const std::string& text, const char* name) {
    auto* label = cardListLabel(text, name, name);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*label, Gtk::PACK_SHRINK);
  };
  line(options.title, "kpi-tile-title");
  line(options.value, "kpi-tile-value");
  // Without a caption no label is made, so the tile stays two lines high.
  if (options.caption) line(*options.caption, "kpi-tile-caption");
  pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace tarvex
