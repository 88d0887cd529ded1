// SPDX-License-Identifier: MIT
#include "features/working_turns_history/working_turns_history_view.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/working_turn/working_turn_status_badge.h"
#include "features/working_turns_history/turn_details_dialog.h"
#include "features/working_turns_history/working_turns_history_filter_bar.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

const ComponentCss workingTurnsHistoryViewCss("working_turns_history_view", R"(
.turns-history { background-color: @surface; }
.turns-history-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
)");

Gtk::Widget* turnsHistoryCell(ProviderContainer& container, const WorkingTurnWithUser& turn, std::size_t column,
                              const std::vector<SortableColumn<WorkingTurnWithUser>>& columns) {
  if (column == 4) return Gtk::make_managed<WorkingTurnStatusBadge>(!turn.workingTurn.endTime);
  if (column == 5) {
    auto* sales = Gtk::make_managed<CurrencyText>(
        container, turn.workingTurn.accumulatedSales,
        CurrencyText::Options{.prefix = "$", .textClass = std::string("label-large"), .xalign = 1});
    sales->set_name("turns-history-sales");
    sales->set_halign(Gtk::ALIGN_END);
    return sales;
  }
  const SortableColumn<WorkingTurnWithUser>& shown = columns[column];
  const std::string text =
      shown.displayValue ? shown.displayValue(turn) : std::get<std::string>(shown.sortValue(turn));
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("turns-history-cell");
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

}  // namespace

WorkingTurnsHistoryView::WorkingTurnsHistoryView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  set_name("turns-history");
  get_style_context()->add_class("turns-history");
  set_border_width(12);
  pack_start(*Gtk::make_managed<WorkingTurnsHistoryFilterBar>(container_), Gtk::PACK_SHRINK);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  states_ = Gtk::make_managed<AsyncContent>(
      *content_, AsyncContent::Options{.name = "turns-history", .errorTitle = std::string(currentL10n()->sErrorAlCargarTurnos())});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  subscriptions_ += container_.listen(
      workingTurnsHistoryProvider,
      [this](const AsyncValue<WorkingTurnsHistoryState>& turns) {
        turns_ = turns;
        render();
      },
      {}, true);
  render();
}

WorkingTurnsHistoryView::~WorkingTurnsHistoryView() = default;

void WorkingTurnsHistoryView::render() {
  const auto l10n = currentL10n();
  if (turns_.hasValue() && !turns_.value().workingTurns.empty()) {
    auto columns = workingTurnsHistoryColumns(*l10n);
    states_->showContent();
    if (table_ != nullptr) {
      table_->setData(turns_.value().workingTurns, std::move(columns));
      return;
    }
    clearChildren(*content_);
    auto shared = std::make_shared<std::vector<SortableColumn<WorkingTurnWithUser>>>(columns);
    table_ = Gtk::make_managed<SortableDataTable<WorkingTurnWithUser>>(
        turns_.value().workingTurns, std::move(columns),
        SortableDataTableOptions<WorkingTurnWithUser>{
            .cellBuilder = [this, shared](const WorkingTurnWithUser& turn, std::size_t column) {
              return turnsHistoryCell(container_, turn, column, *shared);
            },
            .onRowTap = [this](const WorkingTurnWithUser& turn) {
              TurnDetailsDialog::show(*this, container_, turn.workingTurn.id);
            },
            .initialSortColumn = 1,
            .initialSortAscending = false,
            .exportTarget = TableExportTarget{&container_, "turnos", std::string()}});
    table_->set_name("turns-history-table");
    content_->pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
    content_->show_all();
    return;
  }
  table_ = nullptr;
  clearChildren(*content_);
  if (turns_.isLoading()) {
    states_->showLoading();
  } else if (turns_.hasError()) {
    states_->showError(turns_.error());
  } else {
    auto* empty = Gtk::make_managed<EmptyInfo>(
        EmptyInfo::Options{.icon = IconCodes::history, .text = std::string(l10n->sNoSeEncontraronTurnos())});
    empty->set_valign(Gtk::ALIGN_CENTER);
    states_->showEmpty(*empty);
  }
}

}  // namespace tarvex
