// SPDX-License-Identifier: MIT
#include "features/audit_log/audit_log_view.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/enum_support.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kpi/kpi_tile.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/theme/component_css.h"
#include "features/common/filters/record_filter_bar.h"
#include "presentation/audit_log/audit_log_summary.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Shows the audit log as a filter bar, a row of figures and a table, and writes nothing but the
// filter. A choice in the bar goes to the auditLogFilterProvider notifier and comes back through
// the listener to showFilter(), which updates the bar. The matching entries arrive separately in
// entries_, and the user list in users_; each arrival can lead to render(), which rebuilds the
// figures and hands the frame the columns and buildTable(). The constructor has to create filters_
// and frame_ before it subscribes, because the callbacks use both without a check.
const ComponentCss auditLogViewCss("audit_log_view", R"(
.audit-log { background-color: @surface; }
.audit-log-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
)");

// Pairs each action's enum name, used as the id, with its translated label. The same names are
// compared again in the constructor's chooseAction, so the id has to stay exactly
// enumName(action). The entry for all actions is put in ahead of the loop and so heads the list.
RecordFilterChoice auditActionChoice(std::function<void(std::string)> onChosen) {
  const auto l10n = currentL10n();
  RecordFilterChoice choice{.name = "audit-log-action", .label = std::string(l10n->sAccion()), .entries = {},
                            .onChosen = std::move(onChosen)};
  choice.entries.emplace_back("", std::string(l10n->sTodasLasAcciones()));
  for (AuditAction action : enumValues<AuditAction>()) choice.entries.emplace_back(std::string(enumName(action)), label(action));
  return choice;
}

}  // namespace

AuditActionBadge::AuditActionBadge(AuditAction action) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {
  const AuditActionBadgeStyle style = auditActionBadgeStyle(action);
  // One colour token serves both as foreground and as background; backgroundPercent thins the
  // background to 15, which keeps the label readable on its own colour.
  const std::string colour = themeRoleToken(style.color);
  auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = tarvex::label(action), .foreground = colour, .background = colour, .backgroundPercent = 15, .icon = style.icon});
  chip->set_name("audit-action-badge");
  set_valign(Gtk::ALIGN_CENTER);
  pack_start(*chip, Gtk::PACK_SHRINK);
  show_all();
}

// Counts only the entries it is given, so the figures follow the filter and not the whole log. The
// result is a managed widget, which the caller has to place in a container.
Gtk::Widget* auditLogKpiRow(const std::vector<AuditLog>& entries) {
  const auto l10n = currentL10n();
  const AuditLogCounts counts = auditLogCounts(entries);
  // The place is passed by hand and becomes the end of the widget name: the tile of deletions has
  // place 4 and is named "audit-log-kpi-4". Reordering the tiles without changing these numbers
  // leaves names that no longer match positions.
  const auto tile = [](std::string title, int value, int icon, std::optional<std::string> colour, int place) {
    return KpiTile::Options{.title = std::move(title), .value = std::to_string(value), .icon = icon,
                            .colour = std::move(colour), .name = "audit-log-kpi-" + std::to_string(place)};
  };
  auto* grid = kpiTileGrid(
      "audit-log-kpis",
      {tile(std::string(l10n->sAcciones()), counts.all, IconCodes::history, std::nullopt, 1),
       tile(std::string(l10n->commonCreate()), counts.created, IconCodes::addCircleOutline, "tertiary", 2),
       tile(std::string(l10n->sActualizar()), counts.updated, IconCodes::edit, "primary", 3),
       tile(std::string(l10n->commonDelete()), counts.deleted, IconCodes::deleteOutline, "error", 4),
       tile(std::string(l10n->sVentas()), counts.sales, IconCodes::pointOfSale, "secondary", 5),
       tile(std::string(l10n->sDevoluciones()), counts.returns, IconCodes::undo, "tertiary", 6)});
  grid->show_all();
  return grid;
}

AuditLogView::AuditLogView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  // The filter callbacks capture the container's address and not the view, so they touch no member
  // of the view. The container must outlive the bar that holds them.
  ProviderContainer* owner = &container_;
  auto chooseAction = [owner](std::string name) {
    // An id that equals no member's enum name leaves the action at nullopt, and setAction then
    // receives no action to filter by.
    std::optional<AuditAction> action;
    for (AuditAction member : enumValues<AuditAction>())
      if (enumName(member) == name) action = member;
    owner->read(auditLogFilterProvider.notifier())->setAction(action);
  };
  auto chooseUser = [owner](std::string id) {
    owner->read(auditLogFilterProvider.notifier())->setUser(chosenFilterId(std::move(id)));
  };
  // The action choice has index 0 and the user choice index 1. The later setChoice(1, ...) and the
  // order of chosenIds in showFilter() depend on this. The user choice is built without users here
  // and replaced when the list arrives.
  filters_ = Gtk::make_managed<RecordFilterBar>(
      RecordFilterBar::Options{.prefix = "audit-log",
                               .searchHint = std::string(l10n->sEntidadODetalles()),
                               .onRange =
                                   [owner](ReportDateRange range) {
                                     owner->read(auditLogFilterProvider.notifier())->setRange(range.start, range.end);
                                   },
                               .onSearch =
                                   [owner](std::string text) {
                                     owner->read(auditLogFilterProvider.notifier())->setSearchQuery(std::move(text));
                                   },
                               .onClearAll = [owner] { owner->read(auditLogFilterProvider.notifier())->clearAll(); }},
      std::vector<RecordFilterChoice>{auditActionChoice(chooseAction),
                                      userFilterChoice("audit-log-user", std::nullopt, false, chooseUser)},
      RecordFilterShown{});
  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "audit-log",
                               .filters = filters_,
                               .errorTitle = std::string(l10n->sErrorAlCargarAuditoria()),
                               .empty = {.icon = IconCodes::factCheck,
                                         .title = std::string(l10n->sNoHayRegistrosDeAuditoria()),
                                         .message = std::string(l10n->sLasAccionesDeLosUsuariosSeRegistraranAqui())},
                               .withKpis = true,
                               .kpiInset = 0});
  kpis_ = parts.kpis;
  frame_ = std::make_unique<RecordTableFrame<AuditLog>>(*parts.faces, *parts.table);
  // Fills the bar from the filter already held by the provider, which may have been set before
  // this view was opened.
  showFilter(container_.read(auditLogFilterProvider));

  subscriptions_ += container_.listen(auditLogFilterProvider, [this](const AuditLogSearch& next) { showFilter(next); });
  subscriptions_ += container_.listen(
      usersStreamProvider,
      [this, chooseUser](const AsyncValue<std::vector<User>>& users) {
        // A failure and a list still on its way both can leave users_ empty; usersFailed_ keeps
        // the two apart for the user choice.
        usersFailed_ = users.hasError();
        users_ = users.hasValue() ? std::optional(users.value()) : std::nullopt;
        filters_->setChoice(1, userFilterChoice("audit-log-user", users_, usersFailed_, chooseUser));
        // User names appear in the cells and in the description, so an existing table has to be
        // redrawn. Without a table there is nothing to correct yet, and the entries' own arrival
        // calls render().
        if (table() != nullptr) render();
      },
      {}, true);
  subscriptions_ += followInto(container_, filteredAuditLogProvider, entries_, [this] { render(); });
}

// The liveness ends while the members still exist. After this body subscriptions_ is destroyed
// first, being declared last, ahead of the frame and the entries its callbacks use.
AuditLogView::~AuditLogView() { WidgetLiveness(*this).end(); }

void AuditLogView::showFilter(const AuditLogSearch& filter) {
  // The chosen ids go in the order of the bar's choices: action first, then user. An unset filter
  // part is passed as an empty id, so both positions are filled whatever is set.
  filters_->show(RecordFilterShown{
      .range = ReportDateRange{filter.startDate, filter.endDate},
      .searchQuery = filter.searchQuery,
      .chosenIds = {filter.action ? std::string(enumName(*filter.action)) : std::string(), filter.userId.value_or("")},
      .activeCount = activeAuditLogFilters(filter)});
  // The table carries the filter's description for its export, so a changed filter needs a redraw
  // even before new entries arrive.
  if (table() != nullptr) render();
}

// Copes with a missing frame_, and callers use a null result as the sign that no table has been
// built.
SortableDataTable<AuditLog>* AuditLogView::table() const { return frame_ ? frame_->table() : nullptr; }

void AuditLogView::render() {
  const auto l10n = currentL10n();
  const UserNames names = users_ ? userNamesOf(*users_) : UserNames{};
  // Passes nullopt while no users are loaded, and not the empty map used for the columns, so the
  // description can tell a missing list from a list without the chosen user.
  const std::string description = auditLogFilterDescription(*l10n, container_.read(auditLogFilterProvider),
                                                            users_ ? std::optional(names) : std::nullopt);
  // The figures are rebuilt only from a usable, non-empty list; in the other states kpis_ is left
  // untouched. The old row is cleared first, as otherwise each render would add another below it.
  if (entries_.hasValue() && !entries_.hasError() && !entries_.value().empty()) {
    clearChildren(*kpis_);
    kpis_->pack_start(*auditLogKpiRow(entries_.value()), Gtk::PACK_SHRINK);
    kpis_->show_all();
  }
  frame_->render(entries_, auditLogColumns(*l10n, names), description,
                 [this](const std::vector<AuditLog>& entries, std::vector<SortableColumn<AuditLog>> columns,
                        const std::string& description) { return buildTable(entries, std::move(columns), description); });
}

SortableDataTable<AuditLog>* AuditLogView::buildTable(const std::vector<AuditLog>& entries,
                                                      std::vector<SortableColumn<AuditLog>> columns,
                                                      const std::string& description) {
  // Copies the columns before they are moved into the table. The cell builder runs after this
  // method has returned, so it shares ownership of the copy and does not refer to the parameter.
  auto shared = std::make_shared<std::vector<SortableColumn<AuditLog>>>(columns);
  auto* table = Gtk::make_managed<SortableDataTable<AuditLog>>(
      entries, std::move(columns),
      SortableDataTableOptions<AuditLog>{
          .cellBuilder = [shared](const AuditLog& entry, std::size_t column) -> Gtk::Widget* {
            // These indexes follow the column order of auditLogColumns(): 1 is the id, 2 the
            // action. Any other column, such as the date at 0, becomes a text label. Inserting a
            // column before them means changing both numbers and checking initialSortColumn.
            if (column == 1) return Gtk::make_managed<CopyableId>(entry.id);
            if (column == 2) return Gtk::make_managed<AuditActionBadge>(entry.action);
            const std::string text = (*shared)[column].shownText(entry);
            auto* label = Gtk::make_managed<Gtk::Label>(text);
            label->get_style_context()->add_class("audit-log-cell");
            label->set_xalign(0);
            label->set_ellipsize(Pango::ELLIPSIZE_END);
            // The label is cut with an ellipsis when the column is narrow, so the tooltip holds
            // the full text.
            label->set_tooltip_text(text);
            return label;
          },
          .initialSortColumn = 0,
          .initialSortAscending = false,
          .exportTarget = TableExportTarget{&container_, "auditoria", description}});
  table->set_name("audit-log-table");
  return table;
}

}  // namespace tarvex
