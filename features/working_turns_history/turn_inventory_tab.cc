// SPDX-License-Identifier: MIT
#include "features/working_turns_history/turn_inventory_tab.h"

#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Draws one inventory sheet of a turn, opening or closing, as badges and a sortable table under a
// search field. The constructor subscribes to the turn's snapshot and, for the closing sheet, to
// four further figures. Drawing has two levels: a snapshot change runs render, which picks the
// loader, error, empty notice or sheet and rebuilds the content, while a search edit or an
// arriving figure runs renderSheet, which replaces only the badges and table. Both draw from the
// state the tab keeps: sheets_, figures_ and search_.
const ComponentCss turnInventoryTabCss("turn_inventory_tab", R"(
.turn-sheet-notice { background-color: @tertiary_container; color: @on_tertiary_container; border-radius: 8px;
  padding: 8px 12px; }
.turn-sheet-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.turn-sheet-name { font-family: "Poppins"; font-size: 12px; font-weight: 600; color: @on_surface; }
)");

// The column is an unchecked index into the given columns, so they must be the table's own, in the
// same order.
Gtk::Widget* turnSheetCell(const TurnSheetRow& row, std::size_t column,
                           const std::vector<SortableColumn<TurnSheetRow>>& columns) {
  const SortableColumn<TurnSheetRow>& shown = columns[column];
  const std::string text = shown.shownText(row);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(column == 0 ? "turn-sheet-name" : "turn-sheet-cell");
  label->set_xalign(shown.numeric ? 1 : 0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  // Matched by the column's label text, so renaming that label ends the two-line cell. GTK honours
  // the line limit only on a label that both wraps and ellipsizes, which is why both are set.
  if (shown.label == "Merma") {
    label->set_line_wrap(true);
    label->set_lines(2);
  }
  return label;
}

Gtk::Widget* turnSheetBadge(const std::string& name, const std::string& text, bool danger) {
  auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = text,
      .foreground = danger ? "on_error_container" : "on_surface",
      .background = danger ? "error_container" : "surface_container_highest"});
  chip->set_name(name);
  return chip;
}

// Shown above the sheet, or above its empty notice, when the sheet is an estimate.
Gtk::Widget* turnSheetApproximateNotice() {
  auto* notice = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  notice->set_name("turn-sheet-approximate");
  notice->get_style_context()->add_class("turn-sheet-notice");
  notice->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::infoOutline, 18), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->sAproximacionIpvLegacy()));
  text->set_line_wrap(true);
  text->set_xalign(0);
  notice->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  return notice;
}

}  // namespace

// Sets up the faces before the subscriptions, because their callbacks draw into content_ and
// faces_.
TurnInventoryTab::TurnInventoryTab(ProviderContainer& container, std::string turnId, InventorySnapshotType type)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), turnId_(std::move(turnId)), type_(type) {
  set_name(type == InventorySnapshotType::initial ? "turn-sheet-opening" : "turn-sheet-closing");
  set_border_width(12);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  faces_ = Gtk::make_managed<AsyncContent>(
      *content_, AsyncContent::Options{.name = "turn-sheet",
                                       .errorTitle = std::string(currentL10n()->sErrorCargandoInventario())});
  pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  subscriptions_ += followInto(container_, turnInventorySnapshotProvider(turnId_), sheets_, [this] { render(); });
  // A figure that fails or still loads counts as none: its column shows 0.
  const auto follow = [this](const auto& provider, auto TurnSheetFigures::*figure) {
    // One listener shape serves all four figures: the member pointer says which slot of figures_
    // the loaded value goes to.
    subscriptions_ += container_.listen(
        provider,
        [this, figure](const auto& value) {
          // An event without a value leaves the slot alone, so a figure that loaded once keeps its
          // last value if it later fails.
          if (const auto* loaded = value.valueOrNull()) {
            figures_.*figure = *loaded;
            renderSheet();
          }
        },
        {}, true);
  };
  // The opening sheet follows none of these, so its figures_ keep their initial state.
  if (type_ == InventorySnapshotType::final_) {
    follow(turnEntriesByEntityProvider(turnId_), &TurnSheetFigures::entries);
    follow(turnMermaProvider(turnId_), &TurnSheetFigures::waste);
    follow(turnCuentaCasaByProductProvider(turnId_), &TurnSheetFigures::houseAccount);
    follow(turnSalesConsumptionByEntityProvider(turnId_), &TurnSheetFigures::consumption);
  }
  // Gives the tab a face even when no listener has called back during construction.
  render();
}

TurnInventoryTab::~TurnInventoryTab() = default;

void TurnInventoryTab::render() {
  // Both pointers are dropped before their widgets are cleared. They stay null while the loader,
  // the error or the empty notice shows, which is how renderSheet knows that it has nowhere to
  // draw.
  searchField_ = nullptr;
  sheetArea_ = nullptr;
  clearChildren(*content_);
  const auto l10n = currentL10n();
  if (sheets_.isLoading()) {
    faces_->showLoading();
  } else if (sheets_.hasError()) {
    faces_->showError(sheets_.error());
  } else if (buildTurnSheet(sheets_.value(), type_, "", figures_).itemCount == 0) {
    // Reached when the sheet built without any search text has no items. A search that matches
    // nothing does not lead here, so the search field stays and can be changed.
    auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    if (sheets_.value().isApproximate) empty->pack_start(*turnSheetApproximateNotice(), Gtk::PACK_SHRINK);
    empty->pack_start(*Gtk::make_managed<EmptyState>(EmptyState::Options{
                          .icon = IconCodes::inventory, .title = std::string(l10n->sSinDatosDeInventario())}),
                      Gtk::PACK_EXPAND_WIDGET);
    faces_->showEmpty(*empty);
  } else {
    if (sheets_.value().isApproximate) content_->pack_start(*turnSheetApproximateNotice(), Gtk::PACK_SHRINK);
    searchField_ = Gtk::make_managed<Gtk::Entry>();
    searchField_->set_name("turn-sheet-search");
    searchField_->set_placeholder_text(std::string(l10n->sBuscarProductoOCodigo()));
    searchField_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    // Restores the search kept in the tab, so a new snapshot does not lose it. It is set before
    // the handler is connected, so restoring it causes no extra redraw.
    searchField_->set_text(search_);
    searchField_->signal_changed().connect([this] {
      search_ = searchField_->get_text();
      searchField_->set_icon_from_icon_name(search_.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
      // Only the area below is rebuilt; the entry being typed in survives, with its focus and
      // caret.
      renderSheet();
    });
    searchField_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
      // Emptying the text emits the changed signal, so the handler above resets search_ and
      // redraws the sheet.
      if (position == Gtk::ENTRY_ICON_SECONDARY) searchField_->set_text("");
    });
    content_->pack_start(*searchField_, Gtk::PACK_SHRINK);
    sheetArea_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    content_->pack_start(*sheetArea_, Gtk::PACK_EXPAND_WIDGET);
    renderSheet();
    content_->show_all();
    faces_->showContent();
  }
}

void TurnInventoryTab::renderSheet() {
  // A figure can arrive while no sheet is on show. It is already stored in figures_ by then, and
  // the next render picks it up.
  if (sheetArea_ == nullptr || !sheets_.hasValue()) return;
  clearChildren(*sheetArea_);
  const auto l10n = currentL10n();
  const TurnSheet sheet = buildTurnSheet(sheets_.value(), type_, search_, figures_);
  auto* badges = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  badges->pack_start(*turnSheetBadge("turn-sheet-items", l10n->sProductosCount(sheet.itemCount), false),
                     Gtk::PACK_SHRINK);
  badges->pack_start(*turnSheetBadge("turn-sheet-units", l10n->sUnidadesCount(turnTotalUnitsText(sheet.totalUnits)),
                                     false),
                     Gtk::PACK_SHRINK);
  // The opening sheet never shows this badge, and a closing sheet with nothing out of stock omits
  // it rather than showing a zero.
  if (type_ == InventorySnapshotType::final_ && sheet.outOfStock > 0)
    badges->pack_start(*turnSheetBadge("turn-sheet-out-of-stock", l10n->sSinStockCount(sheet.outOfStock), true),
                       Gtk::PACK_SHRINK);
  sheetArea_->pack_start(*badges, Gtk::PACK_SHRINK);
  auto columns = turnSheetColumns(type_);
  // The cell builder needs the columns after this call has returned, so it shares ownership of a
  // copy. The copy is made before the original is moved into the table; the other way round the
  // builder would index a moved-from vector.
  auto shared = std::make_shared<std::vector<SortableColumn<TurnSheetRow>>>(columns);
  auto* table = Gtk::make_managed<SortableDataTable<TurnSheetRow>>(
      sheet.rows, std::move(columns),
      SortableDataTableOptions<TurnSheetRow>{
          .cellBuilder = [shared](const TurnSheetRow& row,
                                  std::size_t column) { return turnSheetCell(row, column, *shared); },
          .initialSortColumn = 0,
          .initialSortAscending = true});
  table->set_name("turn-sheet-table");
  sheetArea_->pack_start(*table, Gtk::PACK_EXPAND_WIDGET);
  sheetArea_->show_all();
}

}  // namespace tarvex
