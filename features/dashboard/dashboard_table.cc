// SPDX-License-Identifier: MIT
#include "features/dashboard/dashboard_table.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <numeric>

#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Lays out the dashboard's tables and builds the small widgets that go into them. A table is a
// grid of equal unit columns in which each logical column spans as many units as its weight; the
// header and the item rows take the same path through attachRow, so they line up. The item cell
// and the count badge both start from dashboardLabel and adjust what it returns.
const ComponentCss dashboardTableCss("dashboard-table", R"(
label.dashboard-table-head { font-size: 12px; font-weight: 700; color: @on_surface_variant; }
separator.dashboard-table-line { min-height: 1px; background-color: alpha(@outline_variant, 0.5); }
box.dashboard-thumb-placeholder { background-color: @surface_container_high; border-radius: 8px; color: @on_surface_variant; }
label.dashboard-item-name { font-weight: 600; color: @on_surface; }
label.dashboard-item-code { font-size: 11px; color: @on_surface_variant; }
label.dashboard-badge { font-size: 12px; font-weight: 700; padding: 1px 8px; border-radius: 10px; }
)");

constexpr int kThumbSize = 36;

}  // namespace

// Wrapping and the ellipsis exclude each other: a wrapped label grows in height and may break
// inside a long word, the other stays on one line and is cut at the end.
Gtk::Label* dashboardLabel(const std::string& text, const char* cssClass, bool wrap) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  label->set_xalign(0);
  if (wrap) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  } else {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return label;
}

Gtk::Widget* dashboardCountBadge(std::size_t count, const char* cssClass, const std::string& name) {
  auto* badge = dashboardLabel(std::to_string(count), "dashboard-badge");
  badge->get_style_context()->add_class(cssClass);
  // Undoes the ellipsis set by dashboardLabel, so a narrow parent can't cut the number short.
  badge->set_ellipsize(Pango::ELLIPSIZE_NONE);
  badge->set_valign(Gtk::ALIGN_CENTER);
  badge->set_name(name);
  return badge;
}

DashboardTable::DashboardTable(std::vector<int> weights, const std::vector<std::string>& headers)
    : weights_(std::move(weights)) {
  // Equal unit columns are what turn spans into ratios. Spacing stays at 0 because a grid also
  // adds it between the units inside a span, which would favour the heavier columns; the gap comes
  // from the 8 px end margin of the headings instead.
  set_column_homogeneous(true);
  set_column_spacing(0);
  std::vector<Gtk::Widget*> cells;
  for (const std::string& header : headers) {
    auto* head = dashboardLabel(header, "dashboard-table-head");
    head->set_margin_end(8);
    cells.push_back(head);
  }
  attachRow(cells);
}

// With weights {3, 2, 1} the cells start at units 0, 3 and 5 and the line spans all 6. Cells
// beyond the number of weights are not attached, and missing ones leave their columns blank.
void DashboardTable::attachRow(const std::vector<Gtk::Widget*>& cells) {
  int column = 0;
  for (std::size_t i = 0; i < cells.size() && i < weights_.size(); ++i) {
    cells[i]->set_margin_top(6);
    cells[i]->set_margin_bottom(6);
    cells[i]->set_valign(Gtk::ALIGN_CENTER);
    attach(*cells[i], column, row_, weights_[i], 1);
    column += weights_[i];
  }
  // Each call uses two grid rows, one for the cells and one for the line: the header takes 0 and
  // 1, the first item 2 and 3.
  ++row_;
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  line->get_style_context()->add_class("dashboard-table-line");
  attach(*line, 0, row_++, std::accumulate(weights_.begin(), weights_.end(), 0), 1);
}

void DashboardTable::addRow(const std::vector<Gtk::Widget*>& cells) { attachRow(cells); }

Gtk::Widget* dashboardItemCell(ProviderContainer& container, DashboardItemCellOptions options) {
  // A plain box has no window of its own to receive button events, hence the event box around the
  // row.
  auto* cell = Gtk::make_managed<Gtk::EventBox>();
  cell->set_name(options.widgetName);
  cell->set_vexpand(false);  // the picture's own expansion stays inside the cell
  cell->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  // The window the cursor belongs to exists only once the cell is realized, so the cursor can't be
  // set during construction.
  cell->signal_realize().connect([cell] {
    if (auto window = cell->get_window()) window->set_cursor(Gdk::Cursor::create(cell->get_display(), "pointer"));
  });
  // Keeps its own copy of the callback, as options is gone when the click comes. Returning false
  // for another button or a missing callback lets the event travel on to the parents.
  cell->signal_button_release_event().connect([onClick = options.onClick](GdkEventButton* event) {
    if (event->button != 1 || !onClick) return false;
    onClick();
    return true;
  });
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->set_margin_end(8);
  auto* thumb = Gtk::make_managed<EntityImage>(
      container, options.entity, options.id, entityGlyphPlaceholder(options.entity, "dashboard-thumb-placeholder", 18),
      EntityImageOptions{.width = kThumbSize, .height = kThumbSize, .cornerRadius = 8.0});
  thumb->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*thumb, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* name = dashboardLabel(options.name, "dashboard-item-name");
  name->set_name(options.widgetName + "-name");
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  auto* code = dashboardLabel(options.code.empty() ? "-" : options.code, "dashboard-item-code");
  code->set_name(options.widgetName + "-code");
  texts->pack_start(*code, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  cell->add(*row);
  return cell;
}

}  // namespace tarvex
