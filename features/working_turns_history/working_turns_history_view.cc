// SPDX-License-Identifier: MIT
#include "features/working_turns_history/working_turns_history_view.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/working_turn/working_turn_status_badge.h"
#include "features/working_turns_history/turn_details_dialog.h"
#include "features/working_turns_history/working_turns_history_filter_bar.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Shows the shift history as a sortable table under a filter bar. The constructor lays out the
// page, builds the frame over its parts and then follows the provider, whose updates land in
// turns_ and run render(). render() reduces the provider's state to its list of shifts and hands
// that to the frame with a function that builds the table. Cells come from turnsHistoryCell, and a
// tapped row opens the details dialog with that shift's id.
const ComponentCss workingTurnsHistoryViewCss("working_turns_history_view", R"(
.turns-history { background-color: @surface; }
.turns-history-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
)");

// Columns are told apart by position, so the 4 and 5 tested here must stay in step with the order
// workingTurnsHistoryColumns gives. Other columns become a label holding the column's own
// shownText. The widgets are managed, so the container that takes them owns them.
Gtk::Widget* turnsHistoryCell(ProviderContainer& container, const WorkingTurnWithUser& turn, std::size_t column,
                              const std::vector<SortableColumn<WorkingTurnWithUser>>& columns) {
  // The flag is true while the shift has no end time.
  if (column == 4) return Gtk::make_managed<WorkingTurnStatusBadge>(!turn.workingTurn.endTime);
  if (column == 5) {
    auto* sales = Gtk::make_managed<CurrencyText>(
        container, turn.workingTurn.accumulatedSales,
        CurrencyText::Options{.prefix = "$", .textClass = std::string("label-large"), .xalign = 1});
    sales->set_name("turns-history-sales");
    sales->set_halign(Gtk::ALIGN_END);
    return sales;
  }
  // The index is not checked, so column must be below columns.size().
  const std::string text = columns[column].shownText(turn);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("turns-history-cell");
  label->set_xalign(0);
  // Ellipsizing lets the label shrink below the width of its text, so a long value does not force
  // the column wide.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

}  // namespace

WorkingTurnsHistoryView::WorkingTurnsHistoryView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  auto* empty = Gtk::make_managed<EmptyInfo>(
      EmptyInfo::Options{.icon = IconCodes::history, .text = std::string(l10n->sNoSeEncontraronTurnos())});
  empty->set_valign(Gtk::ALIGN_CENTER);
  const RecordListPage parts =
      layOutRecordList(*this, RecordListOptions{.name = "turns-history",
                                                .facesName = "turns-history",
                                                .filters = Gtk::make_managed<WorkingTurnsHistoryFilterBar>(container_),
                                                .errorTitle = std::string(l10n->sErrorAlCargarTurnos()),
                                                .emptyFace = empty});
  // The frame has to exist before the provider is followed, because render() uses frame_ without a
  // null check.
  frame_ = std::make_unique<RecordTableFrame<WorkingTurnWithUser>>(*parts.faces, *parts.table);
  subscriptions_ += followInto(container_, workingTurnsHistoryProvider, turns_, [this] { render(); });
  // Draws whatever turns_ holds at this point, without waiting for the provider's next change.
  render();
}

WorkingTurnsHistoryView::~WorkingTurnsHistoryView() = default;

void WorkingTurnsHistoryView::render() {
  using Turns = AsyncValue<std::vector<WorkingTurnWithUser>>;
  // Only the data case changes, from the whole state to its list of shifts; an error keeps its
  // exception and loading stays loading.
  const Turns rows = turns_.when([](const WorkingTurnsHistoryState& state) { return Turns::data(state.workingTurns); },
                                 [](std::exception_ptr error) { return Turns::error(error); },
                                 [] { return Turns::loading(); });
  frame_->render(rows, workingTurnsHistoryColumns(*currentL10n()), std::string(),
                 [this](const std::vector<WorkingTurnWithUser>& turns, auto columns, const std::string& description) {
                   // The columns are copied before the next statement moves them into the table.
                   // The cell builder shares ownership of the copy, which therefore outlives this
                   // call; a reference to the parameter would dangle once the lambda returns.
                   auto shared = std::make_shared<std::vector<SortableColumn<WorkingTurnWithUser>>>(columns);
                   auto* table = Gtk::make_managed<SortableDataTable<WorkingTurnWithUser>>(
                       turns, std::move(columns),
                       SortableDataTableOptions<WorkingTurnWithUser>{
                           .cellBuilder = [this, shared](const WorkingTurnWithUser& turn, std::size_t column) {
                             return turnsHistoryCell(container_, turn, column, *shared);
                           },
                           .onRowTap = [this](const WorkingTurnWithUser& turn) {
                             TurnDetailsDialog::show(*this, container_, turn.workingTurn.id);
                           },
                           .initialSortColumn = 1,
                           .initialSortAscending = false,
                           .exportTarget = TableExportTarget{&container_, "turnos", description}});
                   table->set_name("turns-history-table");
                   return table;
                 });
}

}  // namespace tarvex
