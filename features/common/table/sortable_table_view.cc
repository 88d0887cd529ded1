// SPDX-License-Identifier: MIT
#include "features/common/kit/accessible_name.h"
#include "features/common/table/sortable_table_view.h"

#include <gtkmm/adjustment.h>

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturelongpress.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/spinner.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/table/export_menu_button.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/theme/type_scale.h"

namespace tarvex {
namespace {

// Shows a table as a header above a scrolled canvas that holds widgets only for the rows near the
// view. Every change of width ends in relayout, which stores the fitted widths in shown_;
// applyWidths then gives them to the header, the canvas and the rows already built. Scrolling, a
// new view height and a new sort order end in updateVisibleRows, which keeps built_, a map from
// row on screen to widgets, in step with the view. The derived class supplies columns, cells and
// reactions through virtual methods, so it must call rebuild once it can answer them; the
// constructor makes only the empty frame.
const ComponentCss sortableTableCss("sortable-table", R"(
.tarvex-table-header { background-color: alpha(@surface_container_highest, 0.5); }
.tarvex-table-header-label { font-family: "Poppins"; font-size: 14px; font-weight: 700; color: @on_surface; }
.tarvex-table-header-label.sorted, .tarvex-table-sort-arrow { color: @primary; }
.tarvex-table-resize { background-color: alpha(@outline_variant, 0.5); }
.tarvex-table-row { border-bottom: 0.5px solid alpha(@outline_variant, 0.3); }
.tarvex-table-row.odd { background-color: alpha(@surface_container_highest, 0.3); }
.tarvex-table-row label { font-family: "Poppins"; font-size: 14px; }
button.tarvex-table-export { min-width: 48px; min-height: 48px; padding: 0; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface_variant; }
button.tarvex-table-export:hover { background-color: alpha(@on_surface, 0.08); }
.tarvex-table-export-menu button { min-height: 48px; padding: 0 16px; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface; }
.tarvex-table-export-menu button:hover { background-color: alpha(@on_surface, 0.08); }
.tarvex-table-export-menu label { font-family: "Poppins"; font-size: 14px; }
)");

// Rows kept ready above and below the view, so a short scroll finds its rows already built.
constexpr std::size_t kTableRowMargin = 4;

// One line of text in the body-medium style at `weight`, without text scaling.
class TableTextRuler {
 public:
  // Font and letter spacing are set once and hold for each text measured later. Pango counts 1024
  // units to the pixel, so 14 px becomes 14336. An absolute size is not multiplied by the font
  // resolution, which is what keeps text scaling out.
  TableTextRuler(Gtk::Widget& widget, int weight) : layout_(widget.create_pango_layout("")) {
    const TextStyleSpec& spec = textStyleSpec(TextStyle::bodyMedium);
    Pango::FontDescription font;
    font.set_family(std::string(textFontFamily));
    font.set_absolute_size(spec.sizePx * PANGO_SCALE);
    font.set_weight(static_cast<Pango::Weight>(weight));
    layout_->set_font_description(font);
    Pango::AttrList attributes;
    auto spacing = Pango::Attribute::create_attr_letter_spacing(
        static_cast<int>(std::lround(spec.letterSpacingPx() * PANGO_SCALE)));
    attributes.insert(spacing);
    layout_->set_attributes(attributes);
  }

  // Whole pixels, remembered per text because columns often repeat their values. relayout makes
  // its rulers anew for each measurement, so a remembered width cannot outlive a change of font.
  double width(const std::string& text) {
    auto known = widths_.find(text);
    if (known != widths_.end()) return known->second;
    layout_->set_text(text);
    int w = 0;
    int h = 0;
    layout_->get_pixel_size(w, h);
    widths_.emplace(text, w);
    return w;
  }

 private:
  Glib::RefPtr<Pango::Layout> layout_;
  std::unordered_map<std::string, double> widths_;
};

// Rounds to the nearest pixel, halves away from zero: 120.4 gives 120 and 120.5 gives 121. Header
// and rows both convert through here, so their edges meet.
int tableWidthPx(double width) { return static_cast<int>(std::lround(width)); }

// A cell of exactly its column's width: it asks for no least width of its own
// and cuts off what its content needs beyond it (its own window clips), so a
// column dragged narrow never pushes its neighbours aside.
class TableClipBox : public Gtk::EventBox {
 protected:
  // Gtk::Fixed gives a child its minimum size, and GTK raises that minimum to the size request.
  // With 0 reported here, the width set by placeHeader or placeRowCells alone decides.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::EventBox::get_preferred_width_vfunc(minimum, natural);
    minimum = 0;
  }
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override {
    Gtk::EventBox::get_preferred_width_for_height_vfunc(height, minimum, natural);
    minimum = 0;
  }
  // Takes the place of the base allocation, which would squeeze the child into the cell. The child
  // gets at least its own minimum: in a 40 px column, content that needs 64 px is laid out at 64
  // and the window hides the last 24. The child starts at 0, 0 because its coordinates are
  // relative to the cell's own window.
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    if (get_realized() && get_window())
      get_window()->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                                allocation.get_height());
    Gtk::Widget* child = get_child();
    if (child == nullptr || !child->get_visible()) return;
    int minimum = 0;
    int natural = 0;
    child->get_preferred_width(minimum, natural);
    Gtk::Allocation inner(0, 0, std::max(minimum, allocation.get_width()), allocation.get_height());
    child->size_allocate(inner);
  }
};

}  // namespace

// The widgets and gestures of one built row. The cell boxes are managed by cells, and cellBoxes
// only points to them, in column order. The gestures are declared after the box they listen to, so
// they are destroyed before it.
struct SortableTableView::Row {
  Gtk::EventBox box;
  Gtk::Fixed cells;
  std::vector<Gtk::EventBox*> cellBoxes;
  Glib::RefPtr<Gtk::GestureMultiPress> press;
  Glib::RefPtr<Gtk::GestureLongPress> longPress;
  // Set by a long press and cleared by the next press, so the release that ends a long press does
  // not count as a tap as well.
  bool longPressed = false;
};

SortableTableView::SortableTableView(std::optional<TableExportTarget> exportTarget, int rowHeight)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      offersExport_(exportTarget.has_value()),
      exportTarget_(exportTarget.value_or(TableExportTarget{})),
      exports_(std::make_unique<AsyncScope>()),
      rowHeight_(rowHeight) {
  // runTableExport dereferences the container, so a missing one is refused here and not at the
  // first export.
  if (offersExport_ && exportTarget_.container == nullptr)
    throw std::invalid_argument("a table's export needs the provider container");
  set_name("sortable-table");
  hscroll_.set_name("table-hscroll");
  // No vertical scrolling out here: the height is passed on to vscroll_, which scrolls the rows
  // alone and leaves the header in place. Sideways it is the other way round, so header and rows
  // move together.
  hscroll_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  hscroll_.set_hexpand(true);
  hscroll_.set_vexpand(true);
  pack_start(hscroll_, Gtk::PACK_EXPAND_WIDGET);
  hscroll_.add(content_);
  // Each time it is shown the table opens at its first column: where the
  // focus went before (the export button at the header's far end scrolls
  // the view to it) is no place to open a list at.
  hscroll_.signal_map().connect([this] {
    Glib::RefPtr<Gtk::Adjustment> sideways = hscroll_.get_hadjustment();
    sideways->set_value(sideways->get_lower());
  });

  headerBox_.set_name("table-header");
  headerBox_.get_style_context()->add_class("tarvex-table-header");
  headerBox_.add(header_);
  content_.pack_start(headerBox_, Gtk::PACK_SHRINK);

  vscroll_.set_name("table-vscroll");
  vscroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  vscroll_.set_vexpand(true);
  content_.pack_start(vscroll_, Gtk::PACK_EXPAND_WIDGET);
  rows_ = std::make_unique<Gtk::Layout>();
  rows_->set_name("table-rows");
  rows_->set_halign(Gtk::ALIGN_START);
  vscroll_.add(*rows_);
  vscroll_.get_vadjustment()->signal_value_changed().connect([this] { updateVisibleRows(); });
  // A taller view uncovers rows without moving the scroll position, so the handler above would
  // miss it. Adding and removing rows has to wait until the layout is done, hence the queue.
  rows_->signal_size_allocate().connect([this](Gtk::Allocation&) { rowsUpdate_.queue(); });
  show_all();
}

SortableTableView::~SortableTableView() {
  // Ends first, because a running export holds a liveness of this table and clears the busy flag
  // through it. The rows go last, while the canvas they are removed from still exists.
  WidgetLiveness(*this).end();
  exports_.reset();  // an export still running ends at its next wait
  dropAllRows();
}

// In ascending order, as built_ is an ordered map; the margin rows outside the view are included.
std::vector<std::size_t> SortableTableView::builtRows() const {
  std::vector<std::size_t> rows;
  for (const auto& [index, row] : built_) rows.push_back(index);
  return rows;
}

// The header comes first because relayout places its cells. The old rows are dropped because they
// show the old items; relayout builds the new ones on its way through updateVisibleRows.
void SortableTableView::rebuild() {
  buildHeader();
  dropAllRows();
  relayout();
  // An export chosen while rows were missing left its format here and asked for the rest. It
  // resumes at the first rebuild that finds the rows complete; until then it stays pending.
  if (pendingExport_ && !rowsIncomplete()) {
    const TableExportFormat format = *pendingExport_;
    pendingExport_.reset();
    // startExport refuses to run while this flag is set. It is cleared directly, not through
    // setExporting, so the progress circle stays in place until startExport sets the flag again.
    exporting_ = false;
    startExport(format);
  }
}

// Rows are keyed by their place on screen, so after a new order each would show the wrong item and
// all are dropped. The widths stay as they are, so no relayout is needed.
void SortableTableView::refreshRows() {
  updateSortMarks();
  dropAllRows();
  // The canvas size is the scroll range: 200 rows of 50 px make 10000 px, however few of them are
  // built.
  rows_->set_size(std::max(1, tableWidthPx(shown_.total)), static_cast<unsigned>(rowCount() * rowHeight_));
  updateVisibleRows();
}

// Makes the header's widgets anew. The pointers to the export widgets are cleared along with the
// old children, since setExporting takes a non-null button as one it may use.
void SortableTableView::buildHeader() {
  clearChildren(header_);
  headerCells_.clear();
  exportSlot_ = nullptr;
  exportButton_ = nullptr;
  exportProgress_ = nullptr;
  const std::size_t columns = columnCount();
  for (std::size_t c = 0; c < columns; ++c) {
    HeaderCell cell;
    cell.box = Gtk::make_managed<TableClipBox>();
    cell.box->set_name("table-header-" + std::to_string(c));
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    inner->set_valign(Gtk::ALIGN_CENTER);
    inner->set_margin_start(static_cast<int>(TableMetrics::cellPaddingX));
    inner->set_margin_end(static_cast<int>(TableMetrics::cellPaddingX));
    inner->set_margin_top(static_cast<int>(TableMetrics::cellPaddingY));
    inner->set_margin_bottom(static_cast<int>(TableMetrics::cellPaddingY));
    cell.label = Gtk::make_managed<Gtk::Label>(columnLabel(c));
    cell.label->set_name("table-header-label-" + std::to_string(c));
    cell.label->get_style_context()->add_class("tarvex-table-header-label");
    cell.label->set_ellipsize(Pango::ELLIPSIZE_END);
    cell.label->set_xalign(0);
    cell.label->set_single_line_mode(true);
    inner->pack_start(*cell.label, Gtk::PACK_SHRINK);
    cell.arrow = Gtk::make_managed<IconGlyph>(IconCodes::arrowUpward, 14);
    cell.arrow->set_name("table-sort-arrow");
    cell.arrow->get_style_context()->add_class("tarvex-table-sort-arrow");
    // Keeps the show_all at the end of buildHeader from revealing every arrow; updateSortMarks
    // shows the one that applies.
    cell.arrow->set_no_show_all(true);
    inner->pack_start(*cell.arrow, Gtk::PACK_SHRINK);
    cell.box->add(*inner);
    cell.box->signal_button_release_event().connect(
        [this, c](GdkEventButton* event) {
          if (event->button != 1) return false;
          // A click that leaves the sort as it was returns false, and the built rows are kept.
          if (onHeaderClicked(c)) refreshRows();
          return true;
        },
        false);
    // Only parked at the origin; placeHeader moves it once the widths are known.
    header_.put(*cell.box, 0, 0);
    if (c + 1 < columns) {
      cell.handle = makeResizeHandle(c);
      header_.put(*cell.handle, 0, 0);
    }
    headerCells_.push_back(cell);
  }
  if (offersExport_) buildExportButton();
  header_.show_all();
  updateSortMarks();
}

// A press stores the pointer's position, each motion passes on the distance since the last one,
// and the release ends the drag. Pressed at 500, then moved to 512 and 509, the column gets +12
// and then -3.
Gtk::Widget* SortableTableView::makeResizeHandle(std::size_t column) {
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_name("table-resize-" + std::to_string(column));
  handle->get_style_context()->add_class("tarvex-table-resize");
  handle->set_size_request(TableMetrics::resizeHandleWidth, TableMetrics::resizeHandleHeight);
  handle->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  // The cursor belongs to the window, which exists only once the handle is realized.
  handle->signal_realize().connect([handle] {
    auto window = handle->get_window();
    if (window) window->set_cursor(Gdk::Cursor::create(handle->get_display(), "col-resize"));
  });
  handle->signal_button_press_event().connect([this](GdkEventButton* event) {
    if (event->button != 1) return false;
    dragRootX_ = event->x_root;
    return true;
  });
  // Root coordinates: the handle itself moves as its column grows.
  handle->signal_motion_notify_event().connect([this, column](GdkEventMotion* event) {
    if (!dragRootX_) return false;
    const double dx = event->x_root - *dragRootX_;
    dragRootX_ = event->x_root;
    dragColumn(column, dx);
    // Runs at once and not through the queue: a motion event does not arrive in the middle of an
    // allocation, and the column should follow the pointer.
    relayout();
    return true;
  });
  handle->signal_button_release_event().connect([this](GdkEventButton*) {
    dragRootX_.reset();
    return true;
  });
  return handle;
}

// Menu button and progress circle share one slot of fixed size, so swapping them does not shift
// the header.
void SortableTableView::buildExportButton() {
  auto l10n = currentL10n();
  exportSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  exportSlot_->set_size_request(static_cast<int>(TableMetrics::exportButtonWidth),
                                TableMetrics::resizeHandleHeight);

  exportButton_ = makeExportMenuButton("table-export", 18, [this](TableExportFormat format) {
    if (!exporting_) startExport(format);
  });
  exportButton_->get_style_context()->add_class("tarvex-table-export");
  exportButton_->get_popover()->get_style_context()->add_class("tarvex-table-export-menu");
  exportButton_->set_valign(Gtk::ALIGN_CENTER);
  exportSlot_->pack_start(*exportButton_, Gtk::PACK_SHRINK);

  exportProgress_ = Gtk::make_managed<Gtk::Spinner>();
  exportProgress_->set_name("table-export-progress");
  exportProgress_->set_size_request(16, 16);
  exportProgress_->set_halign(Gtk::ALIGN_CENTER);
  exportProgress_->set_valign(Gtk::ALIGN_CENTER);
  exportProgress_->set_hexpand(true);
  exportProgress_->set_no_show_all(true);
  exportSlot_->pack_start(*exportProgress_, Gtk::PACK_EXPAND_WIDGET);
  header_.put(*exportSlot_, 0, 0);
  // A header rebuilt during an export shows the progress circle again, not a usable menu.
  setExporting(exporting_);
}

void SortableTableView::setExporting(bool exporting) {
  // Stored before the check for a button, so a header built later picks up the state.
  exporting_ = exporting;
  if (exportButton_ == nullptr) return;
  // The progress circle replaces the menu, so no second export can start.
  exportButton_->set_visible(!exporting);
  exportProgress_->set_visible(exporting);
  if (exporting) {
    // Closes the menu if it is still open.
    exportButton_->set_active(false);
    exportProgress_->start();
  } else {
    exportProgress_->stop();
  }
}

// Each arrow gets the current direction but only the sorted column's is shown. A sort column
// outside the header leaves every column unmarked.
void SortableTableView::updateSortMarks() {
  for (std::size_t c = 0; c < headerCells_.size(); ++c) {
    const bool sorted = c == sortColumn();
    setCssClass(*headerCells_[c].label, "sorted", sorted);
    headerCells_[c].arrow->setCodePoint(sortAscending() ? IconCodes::arrowUpward : IconCodes::arrowDownward);
    headerCells_[c].arrow->set_visible(sorted);
  }
}

void SortableTableView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // relayout changes size requests, which leads to another allocation. Without this check each one
  // would queue the next.
  if (allocation.get_width() == offeredWidth_) return;
  offeredWidth_ = allocation.get_width();
  relayout_.queue();
}

void SortableTableView::on_realize() {
  Gtk::Box::on_realize();
  // Laid out before it could measure its texts (a tab behind another is
  // given its width unrealized): the widths come from the texts now.
  if (autoWidthsDue()) relayout_.queue();
}

// Automatic widths are measured only when realized; before that they stay due and on_realize asks
// again. The fitted widths then replace shown_, which all placing reads.
void SortableTableView::relayout() {
  if (autoWidthsDue() && get_realized()) {
    // The weight has to match the header label's in the style sheet, or the measured widths would
    // not fit the drawn text.
    TableTextRuler header(*this, 700);
    TableTextRuler cell(*this, textStyleSpec(TextStyle::bodyMedium).weight);
    measureAutoWidths({[&](const std::string& text) { return header.width(text); },
                       [&](const std::string& text) { return cell.width(text); }});
  }
  // Before the first allocation offeredWidth_ is -1, and the columns are fitted without a limit.
  const double offered = offeredWidth_ > 0 ? offeredWidth_ : std::numeric_limits<double>::infinity();
  shown_ = fittedWidths(offered, offersExport_);
  applyWidths();
}

// Sums the exact widths and rounds only each start, so rounding errors do not add up. Gaps left
// aside, three columns of 100.4 start at 0, 100 and 201; summing rounded widths would put the
// third at 200.
std::vector<int> SortableTableView::columnStarts() const {
  std::vector<int> starts;
  double x = 0;
  for (double width : shown_.columns) {
    starts.push_back(tableWidthPx(x));
    x += width + TableMetrics::columnGap;
  }
  return starts;
}

// Stops at the shorter of the two lists, as the header cells and the widths are renewed at
// different moments. A handle stands right after its cell, in the gap before the next column.
void SortableTableView::placeHeader() {
  const std::vector<int> starts = columnStarts();
  for (std::size_t c = 0; c < headerCells_.size() && c < shown_.columns.size(); ++c) {
    const int width = tableWidthPx(shown_.columns[c]);
    headerCells_[c].box->set_size_request(width, TableMetrics::resizeHandleHeight);
    header_.move(*headerCells_[c].box, starts[c], 0);
    if (headerCells_[c].handle != nullptr) header_.move(*headerCells_[c].handle, starts[c] + width, 0);
  }
  // The slot lies in the reserve at the end of the total width, one column gap in. With a total of
  // 640, a reserve of 56 and a gap of 8 it would start at 592.
  if (exportSlot_ != nullptr)
    header_.move(*exportSlot_,
                 tableWidthPx(shown_.total - TableMetrics::exportReserve + TableMetrics::columnGap), 0);
}

void SortableTableView::applyWidths() {
  placeHeader();
  const int total = std::max(1, tableWidthPx(shown_.total));
  content_.set_size_request(total, -1);
  // The canvas size on the next line sets only the range to scroll; Gtk::Layout asks for no width
  // because of it, so the request is needed too.
  rows_->set_size_request(total, -1);
  rows_->set_size(total, static_cast<unsigned>(rowCount() * rowHeight_));
  // Rows already built are only moved and resized; those that updateVisibleRows adds are placed by
  // makeRow.
  for (auto& [index, row] : built_) placeRowCells(*row);
  updateVisibleRows();
}

// Works out the half-open range of rows to keep, drops the built rows outside it and makes the
// missing ones. With rows of 50 px, a scroll position of 520 and a page of 300, the view covers
// rows 10 to 16; the margin widens that to 6 to 20, so first is 6 and last is 21.
void SortableTableView::updateVisibleRows() {
  const std::size_t count = rowCount();
  auto adjustment = vscroll_.get_vadjustment();
  const double top = adjustment->get_value();
  double page = adjustment->get_page_size();
  // The adjustment has no page size until the scrolled window is laid out.
  if (page <= 0) page = vscroll_.get_allocated_height();
  std::size_t first = static_cast<std::size_t>(std::max(0.0, std::floor(top / rowHeight_)));
  std::size_t last = static_cast<std::size_t>(std::max(0.0, std::ceil((top + page) / rowHeight_)));
  // The indexes are unsigned, so subtracting from a smaller first would wrap round to a huge
  // number.
  first = first > kTableRowMargin ? first - kTableRowMargin : 0;
  last = std::min(count, last + kTableRowMargin);
  for (auto it = built_.begin(); it != built_.end();) {
    if (it->first < first || it->first >= last) {
      // Taken off the canvas before erase destroys the row's widgets.
      rows_->remove(it->second->box);
      it = built_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t index = first; index < last; ++index) {
    if (built_.count(index) != 0) continue;
    auto row = makeRow(index);
    rows_->put(row->box, 0, static_cast<int>(index) * rowHeight_);
    row->box.show_all();
    built_.emplace(index, std::move(row));
  }
  // Queued whenever the range touches the end, so it can come more than once for the same rows.
  // The margin counts: of 100 rows, row 95 in view is enough. An empty table does not report.
  if (count > 0 && last == count) lastRows_.queue();
}

void SortableTableView::dropAllRows() {
  for (auto& [index, row] : built_) rows_->remove(row->box);
  built_.clear();
}

// Builds a row complete with contents, places, spoken name and gestures. The handlers keep the
// index, which holds because a new order or new items drop every row. They also keep the raw Row
// pointer, which stays valid when the owning pointer moves into built_.
std::unique_ptr<SortableTableView::Row> SortableTableView::makeRow(std::size_t index) {
  auto row = std::make_unique<Row>();
  row->box.set_name("table-row-" + std::to_string(index));
  row->box.get_style_context()->add_class("tarvex-table-row");
  if (index % 2 == 1) row->box.get_style_context()->add_class("odd");
  row->box.add(row->cells);
  for (std::size_t c = 0; c < columnCount(); ++c) {
    auto* cell = Gtk::make_managed<TableClipBox>();
    cell->set_name("table-cell-" + std::to_string(c));
    // A null content leaves an empty cell, which is still added so that cellBoxes keeps one entry
    // per column.
    Gtk::Widget* content = buildCell(index, c);
    if (content != nullptr) {
      content->set_valign(Gtk::ALIGN_CENTER);
      content->set_halign(columnNumeric(c) ? Gtk::ALIGN_END : Gtk::ALIGN_START);
      content->set_hexpand(true);
      // A cell never spills into its neighbour: long texts end in an ellipsis.
      if (auto* text = dynamic_cast<Gtk::Label*>(content)) text->set_ellipsize(Pango::ELLIPSIZE_END);
      content->set_margin_start(static_cast<int>(TableMetrics::cellPaddingX));
      content->set_margin_end(static_cast<int>(TableMetrics::cellPaddingX));
      content->set_margin_top(static_cast<int>(TableMetrics::cellPaddingY));
      content->set_margin_bottom(static_cast<int>(TableMetrics::cellPaddingY));
      cell->add(*content);
    }
    row->cells.put(*cell, 0, 0);
    row->cellBoxes.push_back(cell);
  }
  placeRowCells(*row);
  // A screen reader says the row by what its cells show.
  row->cells.show_all();
  setAccessibleName(row->box, shownTextOf(row->cells));

  Row* raw = row.get();
  // A row that reacts to neither gets no press gesture. If the reactions are switched on later,
  // rows already built take no notice until they are made again.
  if (reactsToTap() || reactsToSecondaryTap()) {
    row->press = Gtk::GestureMultiPress::create(row->box);
    // Zero listens to all buttons; the release handler tells them apart, 1 being the primary and 3
    // the secondary.
    row->press->set_button(0);
    row->press->signal_pressed().connect([raw](int, double, double) { raw->longPressed = false; });
    row->press->signal_released().connect([this, raw, index](int, double, double) {
      const guint button = raw->press->get_current_button();
      if (button == 1 && !raw->longPressed && reactsToTap()) {
        rowTapped(index);
      } else if (button == 3 && reactsToSecondaryTap()) {
        double x = 0;
        double y = 0;
        // The gesture's own coordinates are relative to the row, while rowSecondaryTapped takes a
        // place on the screen, so that is read from the event. Without an event it stays 0, 0.
        const GdkEvent* event = raw->press->get_last_event(raw->press->get_current_sequence());
        if (event != nullptr) gdk_event_get_root_coords(event, &x, &y);
        rowSecondaryTapped(index, {x, y});
      }
    });
  }
  if (reactsToLongPress()) {
    row->longPress = Gtk::GestureLongPress::create(row->box);
    row->longPress->signal_pressed().connect([this, raw, index](double, double) {
      // The press is still held at this moment, so the flag is in place before the release handler
      // looks at it.
      raw->longPressed = true;
      rowLongPressed(index);
    });
  }
  return row;
}

// Uses the same starts and rounding as placeHeader, which keeps the cells under their headers. It
// serves new rows and rows whose widths have changed.
void SortableTableView::placeRowCells(Row& row) {
  const int total = std::max(1, tableWidthPx(shown_.total));
  row.box.set_size_request(total, rowHeight_);
  const std::vector<int> starts = columnStarts();
  for (std::size_t c = 0; c < row.cellBoxes.size() && c < shown_.columns.size(); ++c) {
    row.cellBoxes[c]->set_size_request(tableWidthPx(shown_.columns[c]), rowHeight_);
    row.cells.move(*row.cellBoxes[c], starts[c], 0);
  }
}

}  // namespace tarvex
