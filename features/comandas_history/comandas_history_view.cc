// SPDX-License-Identifier: MIT
#include "features/comandas_history/comandas_history_view.h"

#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/models/comanda_display_id.h"
#include "features/comandas/comanda_status_badge.h"
#include "features/comandas_history/comanda_history_detail_dialog.h"
#include "features/comandas_history/comandas_history_filter_bar.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/areas/area_providers.h"

namespace tarvex {
namespace {

// Puts the order history on screen by joining a filter bar, a table frame and three provider
// feeds. Filter, areas and entries are each kept in a member; a change of the entries renders the
// frame again, while a change of the filter only rewrites the description. The filter bar never
// talks to the view directly: both meet in the filter provider. The frame must exist before the
// entries are followed, because render uses it unchecked. Tapping a row opens the details dialog
// for that entry.
const ComponentCss comandasHistoryViewCss("comandas_history_view", R"(
.comandas-history { background-color: @surface; }
.history-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.history-cell-id { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @on_surface; }
)");

// Turns one entry and a column index into a cell widget. The indexes are positions in the list
// from comandaHistoryColumns: 4 gets a status badge, 7 a copyable sale id, and the rest show the
// column's own display text. Reordering those columns means changing the numbers here too.
Gtk::Widget* historyCell(const ComandaHistoryEntry& entry, std::size_t column,
                         const std::vector<SortableColumn<ComandaHistoryEntry>>& columns) {
  if (column == 4) {
    auto* badge = Gtk::make_managed<ComandaStatusBadge>(entry.comanda.status);
    badge->set_halign(Gtk::ALIGN_START);
    return badge;
  }
  // The sale is tested in the same condition, so an order without one falls through to a plain
  // label with the column's display text instead of dereferencing an empty optional.
  if (column == 7 && entry.comanda.saleId) return Gtk::make_managed<CopyableId>(*entry.comanda.saleId);
  auto* label = Gtk::make_managed<Gtk::Label>(columns[column].displayValue(entry));
  label->get_style_context()->add_class(column == 0 ? "history-cell-id" : "history-cell");
  // An xalign of 1 sets the id column against the right edge; 0 sets the others against the left.
  label->set_xalign(column == 0 ? 1 : 0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

}  // namespace

ComandasHistoryView::ComandasHistoryView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  // The filter first: it lives while the history is shown, so each opening starts afresh.
  filter_ = container_.read(comandasHistoryFilterProvider);
  subscriptions_ += container_.listen(comandasHistoryFilterProvider, [this](const ComandasHistoryFilterState& filter) {
    filter_ = filter;
    // frame_ is null until the page has been laid out further down, so a filter change before that
    // is only stored. The rows are not touched here; they arrive through comandasHistoryProvider.
    if (frame_) frame_->retitle(comandaHistoryFilterDescription(*currentL10n(), filter_, areas_.valueOrNull()));
  });
  auto* empty = Gtk::make_managed<EmptyInfo>(
      EmptyInfo::Options{.icon = IconCodes::receipt, .text = std::string(l10n->sNoSeEncontraronComandas())});
  empty->set_name("history-empty");
  empty->set_valign(Gtk::ALIGN_CENTER);
  const RecordListPage parts =
      layOutRecordList(*this, RecordListOptions{.name = "comandas-history",
                                                .facesName = "history-board",
                                                .filters = Gtk::make_managed<ComandasHistoryFilterBar>(container_),
                                                .errorTitle = std::string(l10n->sErrorAlCargarComandas()),
                                                .emptyFace = empty});
  // Created before the entries are followed: the callback given to followInto calls render, which
  // dereferences frame_.
  frame_ = std::make_unique<RecordTableFrame<ComandaHistoryEntry>>(*parts.faces, *parts.table, FilterLine::retitles);
  // Only stores the areas. A description already on screen is not rewritten; the next render or
  // filter change picks up the new list.
  subscriptions_ += container_.listen(
      getAreasProvider, [this](const AsyncValue<std::vector<Area>>& areas) { areas_ = areas; }, {}, true);
  subscriptions_ += followInto(container_, comandasHistoryProvider, entries_, [this] { render(); });
  // Draws the first state from whatever entries_ holds by now, without waiting for a change.
  render();
}

// Members are destroyed in reverse order of declaration, so subscriptions_, declared last, goes
// before the frame and the state its callbacks use. Keep it last when adding members.
ComandasHistoryView::~ComandasHistoryView() = default;

// Columns and description are made anew on each call, from the current localization, filter and
// areas. The frame receives a function that builds the table, and passes it the rows, columns and
// description to use.
void ComandasHistoryView::render() {
  const auto l10n = currentL10n();
  frame_->render(entries_, comandaHistoryColumns(*l10n),
                 comandaHistoryFilterDescription(*l10n, filter_, areas_.valueOrNull()),
                 [this](const std::vector<ComandaHistoryEntry>& rows, auto columns, const std::string& description) {
                   // The cell builder needs the columns for as long as the table lives, well after
                   // this function has returned, so it shares ownership of a copy. That copy must
                   // be made before the move below, which would otherwise leave it empty.
                   auto shared = std::make_shared<std::vector<SortableColumn<ComandaHistoryEntry>>>(columns);
                   auto* table = Gtk::make_managed<SortableDataTable<ComandaHistoryEntry>>(
                       rows, std::move(columns),
                       SortableDataTableOptions<ComandaHistoryEntry>{
                           .cellBuilder = [shared](const ComandaHistoryEntry& entry,
                                                   std::size_t column) { return historyCell(entry, column, *shared); },
                           .onRowTap = [this](const ComandaHistoryEntry& entry) {
                             // The view itself is the dialog's context. Passing the entry by
                             // reference is enough, as the dialog function captures its own copy.
                             showComandaHistoryDetailDialog(*this, entry);
                           },
                           .initialSortColumn = 1,
                           .initialSortAscending = false,
                           .exportTarget = TableExportTarget{&container_, "comandas", description}});
                   table->set_name("history-table");
                   return table;
                 });
}

}  // namespace tarvex
