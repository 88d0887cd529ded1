// SPDX-License-Identifier: MIT
#include "features/data_management/data_management_page.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <exception>
#include <functional>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/stack_trace.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/containers.h"
#include "features/common/layout/kit_button.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "presentation/data_management/data_management_sections.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/printing/export_helper.h"

namespace tarvex {
namespace {

// Shows the exportable tables as tiles on section cards, and moves those cards between one column
// and two as the width changes. The constructor builds each card once; layOut() then only
// re-parents them. A click goes through startExport(), which marks the tile busy and spawns
// runDataSetExport(); that coroutine reads the table, passes it to the exporter and reports the
// outcome in a snackbar. The busy state is kept in exporting_ by tile key, so one tile runs one
// export at a time while different tiles can run together.
const ComponentCss dataManagementCss("data-management", R"(
box.data-management-card { background-color: @card_surface; border-radius: 12px; padding: 16px;
  border: 1px solid @border_secondary; }
box.data-export-tile { padding: 8px 0; }
box.data-export-tile .data-export-icon { color: @on_surface_variant; }
box.data-export-tile label.data-export-title { font-family: "Poppins"; font-size: 14px; font-weight: 600;
  color: @text_primary; }
box.data-export-tile label.data-export-description { font-family: "Poppins"; font-size: 12px; color: @text_secondary; }
)");

constexpr int kDataManagementGap = 16;

// LocalizedText is a pointer to a member function, called on the localizations current at that
// moment. The labels are made once, so they keep the language the page was built in.
std::string localized(LocalizedText text) { return std::string(((*currentL10n()).*text)()); }

// Reads the table now and hands it to the exporter; says how it went if the
// page is still shown. Parameters by value: they live in the frame.
Task<void> runDataSetExport(WidgetLiveness alive, DataManagementPage* page,
                            std::function<void(bool)> setExporting, ProviderContainer* container, ExportTileData tile,
                            DataExportFormat format) {
  // A local of the coroutine frame, so it is destroyed on every way out: the normal end, the early
  // co_return and the rethrown cancellation. The callback it holds is the only path that sets the
  // tile's flag back to false.
  BusyFlagReset clearFlag(alive, setExporting);
  WidgetLiveness liveness(*page);
  // Resolved before the waits, so the exporter and the snackbar name the table alike even if the
  // language changes meanwhile.
  const std::string title = localized(tile.title);
  // Carried out of the handler so that success and failure both pass the mounted check below
  // before a widget is used.
  std::exception_ptr failure;
  DataSetExport written;
  try {
    auto reading = tile.read(*container);
    ExportTable table = co_await std::move(reading);
    auto exporting = exportDataSet(*container, tile.entityType, std::move(table), format, title);
    written = co_await std::move(exporting);
  } catch (const OperationCancelled&) {
    // Cancellation is passed on instead of being kept as a failure, so an export that is called
    // off shows no error.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Asked only after the last wait, since the page can go away during either of them. The raw page
  // pointer is not used again after the waits.
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  const auto l10n = currentL10n();
  // Tested first because a throw leaves the result default-constructed. The folder case must come
  // before the plain success, which would otherwise hide the message with the path.
  if (failure) {
    showErrorSnackbar(*mounted, l10n->sErrorExportandoTitle(title), failure, captureStackTrace());
  } else if (written.folderNotShown) {
    // No file manager showed the folder: the user is told where the file is.
    showTarvexSnackbar(*mounted,
                       l10n->sArg0ExportadosCorrectamenteElArchivoEstaEnArg1(title, written.folderNotShown->string()),
                       SnackbarVariant::success);
  } else if (written) {
    // A cancelled save wrote nothing and says nothing.
    showTarvexSnackbar(*mounted, l10n->sTitleExportadosCorrectamente(title), SnackbarVariant::success);
  }
}

}  // namespace

// What setExporting() needs to find a tile's widgets again by key. The pointers do not own: the
// widgets are managed and live inside the cards, which the page holds.
struct DataManagementPage::TileControls {
  std::string key;
  KitButton* csv = nullptr;
  KitButton* xlsx = nullptr;
  Gtk::Spinner* progress = nullptr;
};

DataManagementPage::DataManagementPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
            exports_(std::make_unique<AsyncScope>()) {
  set_name("data-management-page");
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_name("data-management-scroll");
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  layouts_ = Gtk::make_managed<Gtk::Stack>();
  // With both flags off the stack asks for the size of the visible layout, not for the larger of
  // the two.
  layouts_->set_hhomogeneous(false);
  layouts_->set_vhomogeneous(false);
  layouts_->set_margin_top(kDataManagementGap);
  layouts_->set_margin_bottom(kDataManagementGap);
  layouts_->set_margin_start(kDataManagementGap);
  layouts_->set_margin_end(kDataManagementGap);

  oneColumn_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kDataManagementGap);
  oneColumn_->set_name("data-management-one-column");
  auto* twoColumns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kDataManagementGap);
  twoColumns->set_name("data-management-two-columns");
  twoColumns->set_homogeneous(true);
  leftColumn_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kDataManagementGap);
  rightColumn_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kDataManagementGap);
  // Keeps a shorter column at the top instead of stretching it to its neighbour's height.
  leftColumn_->set_valign(Gtk::ALIGN_START);
  rightColumn_->set_valign(Gtk::ALIGN_START);
  twoColumns->pack_start(*leftColumn_, Gtk::PACK_EXPAND_WIDGET);
  twoColumns->pack_start(*rightColumn_, Gtk::PACK_EXPAND_WIDGET);
  layouts_->add(*oneColumn_, "one");
  layouts_->add(*twoColumns, "two");

  for (const ExportSectionData& section : dataManagementSections()) {
    // Held by unique_ptr and not managed, because layOut() takes cards out of their column; a
    // managed card would be destroyed once its container let go of it.
    auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    card->set_name("data-management-section-" + section.key);
    card->get_style_context()->add_class("data-management-card");
    auto* heading = Gtk::make_managed<SectionLabel>(section.icon, localized(section.title));
    heading->set_margin_bottom(8);
    card->pack_start(*heading, Gtk::PACK_SHRINK);
    for (const ExportTileData& tile : section.tiles) card->pack_start(*makeTile(tile), Gtk::PACK_SHRINK);
    card->show_all();
    cards_.push_back(std::move(card));
  }
  // Agrees with the initial columns_ of 1, so the first allocation moves cards only if the width
  // calls for another count.
  layOut(1);

  scroll->add(*layouts_);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

DataManagementPage::~DataManagementPage() {
  // Comes before the exports are dropped: their frames unwind through BusyFlagReset, which holds a
  // callback into this page together with its liveness.
  WidgetLiveness(*this).end();
  // Reset by hand because members are destroyed in reverse order: exports_ is declared before
  // tiles_ and exporting_, so it would otherwise outlive the state that setExporting() touches.
  exports_.reset();  // each running export ends at its pending step
  // The cards are ours, not their column's: take them out before the columns go.
  for (auto& card : cards_)
    if (Gtk::Container* parent = card->get_parent()) parent->remove(*card);
}

// Besides returning the row, this records the tile's controls in tiles_, so it must run once per
// tile.
Gtk::Widget* DataManagementPage::makeTile(const ExportTileData& tile) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("data-export-" + tile.key);
  row->get_style_context()->add_class("data-export-tile");
  auto* icon = Gtk::make_managed<IconGlyph>(tile.icon, 24);
  icon->get_style_context()->add_class("data-export-icon");
  row->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<Gtk::Label>(localized(tile.title));
  title->get_style_context()->add_class("data-export-title");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  auto* description = Gtk::make_managed<Gtk::Label>(localized(tile.description));
  description->get_style_context()->add_class("data-export-description");
  description->set_xalign(0);
  description->set_line_wrap(true);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*description, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto controls = std::make_unique<TileControls>();
  controls->key = tile.key;
  controls->progress = Gtk::make_managed<Gtk::Spinner>();
  controls->progress->set_name("data-export-" + tile.key + "-progress");
  controls->progress->set_size_request(16, 16);
  // Keeps the show_all() calls made while building from revealing the spinner; setExporting()
  // shows it explicitly.
  controls->progress->set_no_show_all(true);
  const auto l10n = currentL10n();
  // Captures by reference, which holds because it is called only inside makeTile(). The click
  // handler it creates outlives this call and so takes its own copy of the tile.
  const auto exportButton = [&](KitButtonVariant variant, int icon, std::string label, DataExportFormat format,
                                const char* suffix) {
    auto* button = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = variant, .size = KitButtonSize::small, .icon = icon, .label = std::move(label)},
        [this, tile, format] { startExport(tile, format); });
    button->set_name("data-export-" + tile.key + suffix);
    return button;
  };
  controls->csv = exportButton(KitButtonVariant::outline, IconCodes::description, std::string(l10n->sCsv()),
                               DataExportFormat::csv, "-csv");
  controls->xlsx = exportButton(KitButtonVariant::primary, IconCodes::tableChart, std::string(l10n->sExcelXlsx()),
                                DataExportFormat::xls, "-xlsx");
  // Packed after the expanding texts, so spinner, CSV and XLSX end up in that order at the end of
  // the row. The casts give the braced list a single element type.
  for (Gtk::Widget* control : {static_cast<Gtk::Widget*>(controls->progress), static_cast<Gtk::Widget*>(controls->csv),
                               static_cast<Gtk::Widget*>(controls->xlsx)}) {
    control->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*control, Gtk::PACK_SHRINK);
  }
  tiles_.push_back(std::move(controls));
  return row;
}

void DataManagementPage::startExport(const ExportTileData& tile, DataExportFormat format) {
  // The flag is per tile, not per format: while a tile's CSV export runs, its XLSX request is
  // dropped here too.
  if (isExporting(tile.key)) return;
  // Set before spawning, so that a task finishing at once clears a flag already set; the other way
  // round the tile would stay busy.
  setExporting(tile.key, true);
  exports_->spawn(runDataSetExport(
      WidgetLiveness(*this), this, [this, key = tile.key](bool on) { setExporting(key, on); }, &container_, tile, format));
}

// Keeps the set and the widgets in step. Repeating a call with the same value leaves the set
// unchanged, and a key without a tile touches no widget.
void DataManagementPage::setExporting(const std::string& tileKey, bool exporting) {
  if (exporting)
    exporting_.insert(tileKey);
  else
    exporting_.erase(tileKey);
  for (const auto& controls : tiles_) {
    if (controls->key != tileKey) continue;
    controls->csv->setDisabled(exporting);
    controls->xlsx->setDisabled(exporting);
    controls->progress->set_visible(exporting);
    if (exporting)
      controls->progress->start();
    else
      controls->progress->stop();
  }
}

void DataManagementPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const int columns = dataManagementColumns(offered_.settle(allocation.get_width()));
  // Moving cards causes new allocations; this return stops them from queueing another move.
  if (columns == columns_) return;
  // Stored before the idle call, which reads columns_ when it runs. If the count goes from 1 to 2
  // and back to 1 before then, both queued calls lay out one column.
  columns_ = columns;
  // Not while allocating: moving the cards changes what the page asks for.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { layOut(columns_); }));
}

// Works in two passes, since a card must have left its old parent before it can be packed into
// another.
void DataManagementPage::layOut(int columns) {
  for (auto& card : cards_)
    if (Gtk::Container* parent = card->get_parent()) parent->remove(*card);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // Two columns are filled alternately: cards 0 and 2 go left, 1 and 3 go right. One column
    // keeps the section order.
    Gtk::Box* column = columns == 1 ? oneColumn_ : (i % 2 == 0 ? leftColumn_ : rightColumn_);
    column->pack_start(*cards_[i], Gtk::PACK_SHRINK);
  }
  layouts_->set_visible_child(columns == 1 ? "one" : "two");
}

}  // namespace tarvex
