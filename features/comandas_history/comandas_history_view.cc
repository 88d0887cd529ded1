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
#include "features/common/layout/placeholders.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/areas/area_providers.h"

namespace tarvex {
namespace {

const ComponentCss comandasHistoryViewCss("comandas_history_view", R"(
.comandas-history { background-color: @surface; }
.history-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.history-cell-id { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @on_surface; }
)");

Gtk::Widget* historyCell(const ComandaHistoryEntry& entry, std::size_t column,
                         const std::vector<SortableColumn<ComandaHistoryEntry>>& columns) {
  if (column == 4) {
    auto* badge = Gtk::make_managed<ComandaStatusBadge>(entry.comanda.status);
    badge->set_halign(Gtk::ALIGN_START);
    return badge;
  }
  if (column == 7 && entry.comanda.saleId) return Gtk::make_managed<CopyableId>(*entry.comanda.saleId);
  auto* label = Gtk::make_managed<Gtk::Label>(columns[column].displayValue(entry));
  label->get_style_context()->add_class(column == 0 ? "history-cell-id" : "history-cell");
  label->set_xalign(column == 0 ? 1 : 0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

}  // namespace

ComandasHistoryView::ComandasHistoryView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  set_name("comandas-history");
  get_style_context()->add_class("comandas-history");
  set_border_width(12);
  // The filter first: it lives while the history is shown, so each opening starts afresh.
  filter_ = container_.read(comandasHistoryFilterProvider);
  subscriptions_ += container_.listen(comandasHistoryFilterProvider, [this](const ComandasHistoryFilterState& filter) {
    filter_ = filter;
    if (table_ != nullptr)
      table_->setExportSubtitle(comandaHistoryFilterDescription(*currentL10n(), filter_, areas_.valueOrNull()));
  });
  pack_start(*Gtk::make_managed<ComandasHistoryFilterBar>(container_), Gtk::PACK_SHRINK);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  states_ = Gtk::make_managed<AsyncContent>(
      *content_, AsyncContent::Options{.name = "history-board", .errorTitle = std::string(currentL10n()->sErrorAlCargarComandas())});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  subscriptions_ += container_.listen(
      getAreasProvider, [this](const AsyncValue<std::vector<Area>>& areas) { areas_ = areas; }, {}, true);
  subscriptions_ += container_.listen(
      comandasHistoryProvider,
      [this](const AsyncValue<std::vector<ComandaHistoryEntry>>& entries) {
        entries_ = entries;
        render();
      },
      {}, true);
  render();
}

ComandasHistoryView::~ComandasHistoryView() = default;

void ComandasHistoryView::render() {
  const auto l10n = currentL10n();
  const std::string description = comandaHistoryFilterDescription(*l10n, filter_, areas_.valueOrNull());
  if (entries_.hasValue() && !entries_.value().empty()) {
    auto columns = comandaHistoryColumns(*l10n);
    if (table_ != nullptr) {
      table_->setExportSubtitle(description);
      table_->setData(entries_.value(), std::move(columns));
      return;
    }
    clearChildren(*content_);
    auto shared = std::make_shared<std::vector<SortableColumn<ComandaHistoryEntry>>>(columns);
    table_ = Gtk::make_managed<SortableDataTable<ComandaHistoryEntry>>(
        entries_.value(), std::move(columns),
        SortableDataTableOptions<ComandaHistoryEntry>{
            .cellBuilder = [shared](const ComandaHistoryEntry& entry,
                                    std::size_t column) { return historyCell(entry, column, *shared); },
            .onRowTap = [this](const ComandaHistoryEntry& entry) { showComandaHistoryDetailDialog(*this, entry); },
            .initialSortColumn = 1,
            .initialSortAscending = false,
            .exportTarget = TableExportTarget{&container_, "comandas", description}});
    table_->set_name("history-table");
    content_->pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
    content_->show_all();
    states_->showContent();
    return;
  }
  table_ = nullptr;
  clearChildren(*content_);
  if (entries_.isLoading()) {
    states_->showLoading();
  } else if (entries_.hasError()) {
    states_->showError(entries_.error());
  } else {
    auto* empty = Gtk::make_managed<EmptyInfo>(
        EmptyInfo::Options{.icon = IconCodes::receipt, .text = std::string(l10n->sNoSeEncontraronComandas())});
    empty->set_name("history-empty");
    empty->set_valign(Gtk::ALIGN_CENTER);
    states_->showEmpty(*empty);
  }
}

}  // namespace tarvex
