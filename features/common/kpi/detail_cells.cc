// SPDX-License-Identifier: MIT
#include "features/common/kpi/detail_cells.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"

namespace tarvex {
namespace {

// Builds the body of a detail view from cells, a grid that pairs them into rows, and a highlighted
// head block. The stylesheet here is keyed to the classes the constructors add, so a class name
// must change in both places. Each container makes the widgets it is given managed as it packs
// them, which leaves their lifetime to GTK. The grid keeps its row boxes and a flag for a
// half-filled last row, so cells can be appended one at a time, even after it is on screen.
const ComponentCss detailCellsCss("detail-cells", R"(
.tarvex-detail-icon-tile { min-width: 32px; min-height: 32px; border-radius: 8px;
  background-color: @surface_container_highest; color: @on_surface_variant; }
label.tarvex-detail-label { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
label.tarvex-detail-value { font-family: "Poppins"; font-size: 14px; font-weight: 600; color: @on_surface; }
box.tarvex-detail-row { padding: 8px 6px; border-radius: 8px; }
box.tarvex-detail-row.striped { background-color: alpha(@surface_container_highest, 0.5); }
box.tarvex-detail-hero { padding: 14px 16px; border-radius: 12px; background-color: alpha(@primary, 0.06); }
)");

constexpr int kDetailRowGap = 4;
constexpr int kDetailCellGap = 20;

}  // namespace

DetailCell::DetailCell(Options options) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  get_style_context()->add_class("tarvex-detail-cell");
  set_valign(Gtk::ALIGN_START);

  auto* tile = Gtk::make_managed<Gtk::Box>();
  tile->get_style_context()->add_class("tarvex-detail-icon-tile");
  tile->set_size_request(32, 32);
  tile->set_valign(Gtk::ALIGN_START);
  tile->set_hexpand(false);  // the centred glyph's expansion must not widen the tile's share of the row
  auto* glyph = Gtk::make_managed<IconGlyph>(options.icon, 18);
  // The glyph takes the spare width inside the tile and is centred in it; the tile itself switches
  // expansion off above.
  glyph->set_hexpand(true);
  glyph->set_halign(Gtk::ALIGN_CENTER);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  tile->pack_start(*glyph, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*tile, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* label = cardListLabel(options.label, "tarvex-detail-label", "detail-cell-label");
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_single_line_mode(true);
  column->pack_start(*label, Gtk::PACK_SHRINK);
  // A given widget replaces the value text entirely: value and valueColour are then ignored, and
  // the "detail-cell-value" name is not set.
  if (options.valueWidget != nullptr) {
    options.valueWidget->set_halign(Gtk::ALIGN_START);
    column->pack_start(*Gtk::manage(options.valueWidget), Gtk::PACK_SHRINK);
  } else {
    auto* value = Gtk::make_managed<Gtk::Label>(options.value.value_or(""));
    value->set_name("detail-cell-value");
    value->get_style_context()->add_class("tarvex-detail-value");
    value->set_xalign(0);
    value->set_line_wrap(true);
    value->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    // Keeps a long value from asking for its full one-line width; the expanding column then
    // decides the real width, and the text wraps to that.
    value->set_max_width_chars(1);  // wraps at the column's width
    if (options.valueColour) {
      colour_ = Gtk::CssProvider::create();
      colour_->load_from_data("label { color: @" + checkedColourToken(*options.valueColour) + "; }");
      // The provider is attached to this label alone, one step above application priority, so its
      // colour outranks a rule installed at that priority.
      value->get_style_context()->add_provider(colour_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    column->pack_start(*value, Gtk::PACK_SHRINK);
  }
  pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

DetailGrid::DetailGrid() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kDetailRowGap) { set_name("detail-grid"); }

DetailGrid::DetailGrid(const std::vector<Gtk::Widget*>& cells) : DetailGrid() {
  for (Gtk::Widget* cell : cells) append(*cell);
}

void DetailGrid::append(Gtk::Widget& cell) {
  Gtk::manage(&cell);
  if (!lastRowOpen_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kDetailCellGap);
    row->set_name("detail-grid-row");
    // Equal shares make both cells half the row; a single cell in a homogeneous box gets all of
    // it.
    row->set_homogeneous(true);
    row->get_style_context()->add_class("tarvex-detail-row");
    // The size is read before the row is pushed, so it is the new row's index: the third cell
    // opens row 1, which is striped, and the fifth opens row 2, which is plain.
    setCssClass(*row, "striped", rows_.size() % 2 == 1);
    pack_start(*row, Gtk::PACK_SHRINK);
    // Shown here because append() may run after the grid itself was shown.
    row->show();
    rows_.push_back(row);
  }
  rows_.back()->pack_start(cell, Gtk::PACK_EXPAND_WIDGET);
  cell.set_valign(Gtk::ALIGN_START);
  cell.show();
  // Five cells leave the flag true with the third row half full, so a sixth joins that row and a
  // seventh opens the fourth.
  lastRowOpen_ = !lastRowOpen_;
}

DetailHero::DetailHero(Gtk::Widget& leading, Gtk::Widget& content, Gtk::Widget* trailing)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  set_name("detail-hero");
  get_style_context()->add_class("tarvex-detail-hero");
  leading.set_valign(Gtk::ALIGN_CENTER);
  pack_start(*Gtk::manage(&leading), Gtk::PACK_SHRINK);
  pack_start(*Gtk::manage(&content), Gtk::PACK_EXPAND_WIDGET);
  if (trailing != nullptr) {
    trailing->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*Gtk::manage(trailing), Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace tarvex
