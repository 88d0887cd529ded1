// SPDX-License-Identifier: MIT
#include "features/common/icons/tarvex_icon_picker.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <set>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/brand_picture.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "features/common/theme/own_colour_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/icons/icon_picker_cells.h"

namespace tarvex {
namespace {

// Creates one button per cell a single time, then only filters and restyles those buttons. Typing
// runs onQueryChanged(), which stores the text and calls applyFilter(); that gets the passing
// codes from iconPickerCells() and switches between the grid and the no-results label. A click
// leaves through onChanged_ without touching iconCode_. The map cells_ leads from a code to its
// button, which is how markSelected() finds the cell to restyle.
constexpr int kIconCellSide = 40;
constexpr int kIconCellGap = 4;

const ComponentCss iconPickerCss("icon-picker", R"(
.icon-picker-title { font-size: 14px; font-weight: 600; color: @on_surface; }
.icon-picker-search { border: 1px solid @outline_variant; border-radius: 8px; padding: 0 4px 0 10px;
  background-color: @surface_container_lowest; }
.icon-picker-search entry, .icon-picker-search entry:focus { border: none; box-shadow: none; background: none;
  padding: 9px 4px; }
.icon-picker-search .tarvex-icon { color: @on_surface_variant; }
.icon-picker-search button { min-width: 28px; min-height: 28px; padding: 0; border: none; background: none;
  box-shadow: none; }
.icon-picker-grid flowboxchild { padding: 0; }
button.icon-picker-cell { min-width: 0; min-height: 0; padding: 0; border: 1px solid @outline_variant;
  border-radius: 8px; background-image: none; background-color: transparent; box-shadow: none; }
button.icon-picker-cell .tarvex-icon { color: @on_surface; }
.icon-picker-no-results { color: @text_secondary; }
)");

// Styles one button with the picked colour: a fill at 0.2 opacity and a border of 2px instead of
// the usual 1px in the full colour.
std::string selectedCellCss(Argb colour) {
  return "button.icon-picker-cell { background-color: " + cssColour(withOpacity(colour, 0.2)) + "; border: 2px solid " +
         cssColour(colour) + "; }";
}

}  // namespace

TarvexIconPicker::TarvexIconPicker(int iconCode, std::function<void(int)> onChanged, Argb colorValue, double gridHeight)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), iconCode_(iconCode), colour_(colorValue), onChanged_(std::move(onChanged)) {
  set_name("icon-picker");
  const auto l10n = currentL10n();

  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->commonIcon()));
  title->set_name("icon-picker-title");
  title->set_xalign(0);
  title->get_style_context()->add_class("icon-picker-title");
  pack_start(*title, Gtk::PACK_SHRINK);

  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  field->get_style_context()->add_class("icon-picker-search");
  field->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::search, 20), Gtk::PACK_SHRINK);
  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name("icon-picker-search");
  search_->set_placeholder_text(std::string(l10n->commonSearchIcon()));
  search_->signal_changed().connect(sigc::mem_fun(*this, &TarvexIconPicker::onQueryChanged));
  field->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
  clear_ = Gtk::make_managed<Gtk::Button>();
  clear_->set_name("icon-picker-clear");
  clear_->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 18));
  // show_all() skips this button and what is inside it, so it stays hidden until there is text.
  // Its glyph is shown separately below, or the button would appear empty later.
  clear_->set_no_show_all(true);
  clear_->get_child()->show();
  // Emptying the entry fires its changed signal, so onQueryChanged() hides this button and
  // restores the grid.
  clear_->signal_clicked().connect([this] { search_->set_text(""); });
  field->pack_start(*clear_, Gtk::PACK_SHRINK);
  pack_start(*field, Gtk::PACK_SHRINK);

  grid_ = Gtk::make_managed<Gtk::FlowBox>();
  grid_->set_name("icon-picker-grid");
  grid_->get_style_context()->add_class("icon-picker-grid");
  grid_->set_selection_mode(Gtk::SELECTION_NONE);
  grid_->set_homogeneous(true);
  grid_->set_row_spacing(kIconCellGap);
  grid_->set_column_spacing(kIconCellGap);
  // High enough that the available width, not this limit, decides how many cells fit on a line.
  grid_->set_max_children_per_line(1000);
  grid_->set_valign(Gtk::ALIGN_START);
  grid_->set_activate_on_single_click(false);
  // The empty query gives the cells to build. A cell that is not in this list has no button, and
  // no later query can show it.
  for (const IconPickerCell& cell : iconPickerCells("")) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("icon-cell-" + std::to_string(cell.code));
    button->get_style_context()->add_class("icon-picker-cell");
    button->set_size_request(kIconCellSide, kIconCellSide);
    button->set_tooltip_text(std::string(cell.name));
    button->set_focus_on_click(false);
    if (cell.isBrand())
      button->add(*Gtk::make_managed<BrandPicture>(std::string(cell.assetPath), 20));
    else
      button->add(*Gtk::make_managed<IconGlyph>(cell.code, 20));
    button->signal_clicked().connect([this, code = cell.code] {
      if (onChanged_) onChanged_(code);
    });
    grid_->add(*button);
    cells_.emplace(cell.code, button);
  }
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The -1 leaves the width to the layout; a fractional height is cut to whole pixels.
  scroller->set_size_request(-1, static_cast<int>(gridHeight));
  scroller->add(*grid_);

  auto* none = Gtk::make_managed<Gtk::Label>(std::string(l10n->commonNoResults()));
  none->set_name("icon-picker-no-results");
  none->get_style_context()->add_class("icon-picker-no-results");

  results_ = Gtk::make_managed<Gtk::Stack>();
  results_->add(*scroller, "grid");
  results_->add(*none, "none");
  pack_start(*results_, Gtk::PACK_SHRINK);
  // A Gtk::Stack switches only to a child that is itself visible, so both pages are shown before
  // applyFilter() chooses one.
  results_->show_all();

  markSelected(iconCode_, true);
  applyFilter();
}

void TarvexIconPicker::setIconCode(int iconCode) {
  if (iconCode == iconCode_) return;
  // The old cell is cleared while iconCode_ still names it; after the assignment its code would be
  // lost.
  markSelected(iconCode_, false);
  iconCode_ = iconCode;
  markSelected(iconCode_, true);
}

void TarvexIconPicker::setColorValue(Argb colorValue) {
  if (colorValue == colour_) return;
  colour_ = colorValue;
  // Only the selected cell carries the picker colour, so restyling that one is enough.
  markSelected(iconCode_, true);
}

void TarvexIconPicker::markSelected(int code, bool selected) {
  auto found = cells_.find(code);
  // A code without a cell is accepted and simply leaves nothing highlighted.
  if (found == cells_.end()) return;
  auto* button = static_cast<Gtk::Button*>(found->second);
  setCssClass(*button, "selected", selected);
  setOwnColourCss(*button, selected ? selectedCellCss(colour_) : std::string());
  // A brand cell holds a BrandPicture, so the cast gives null and the picture keeps its own
  // colours.
  if (auto* glyph = dynamic_cast<IconGlyph*>(button->get_child()))
    setOwnColourCss(*glyph, selected ? "label { color: " + cssColour(colour_) + "; }" : std::string());
}

void TarvexIconPicker::onQueryChanged() {
  query_ = search_->get_text();
  clear_->set_visible(!query_.empty());
  applyFilter();
}

void TarvexIconPicker::applyFilter() {
  std::set<int> passing;
  for (const IconPickerCell& cell : iconPickerCells(query_)) passing.insert(cell.code);
  // The count is taken before the set is moved into the filter below. Cells that share a code
  // count once.
  visibleCells_ = static_cast<int>(passing.size());
  grid_->set_filter_func([passing = std::move(passing)](const Gtk::FlowBoxChild* child) {
    // The code is read back from the button's name: "icon-cell--3" loses its first 10 characters
    // and gives -3. The name set in the constructor must keep this prefix followed by a whole
    // number, or std::stoi throws.
    const std::string name = child->get_child()->get_name();
    return passing.contains(std::stoi(name.substr(std::string("icon-cell-").size())));
  });
  results_->set_visible_child(visibleCells_ == 0 ? "none" : "grid");
}

}  // namespace tarvex
