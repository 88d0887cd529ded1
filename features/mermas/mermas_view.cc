// SPDX-License-Identifier: MIT
#include "features/mermas/mermas_view.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/theme/component_css.h"
#include "features/mermas/merma_form_dialog.h"
#include "features/common/filters/record_filter_bar.h"
#include "features/common/table/record_row_actions.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/purchases/purchases_filter.h"

namespace tarvex {
namespace {

// Shows the recorded waste as a filterable, sortable table and opens the dialogs that display,
// correct or delete a record. Choices in the filter bar are written to mermasFilterProvider and
// nowhere else; a listener on that provider hands the new state back to the bar through
// showFilter. The filtered rows arrive separately in rows_, and their arrival triggers render,
// which passes them to frame_ with buildTable as the maker of the table. The constructor therefore
// has to create the bar and the frame before it subscribes. A tap on a row opens the detail dialog
// directly, while a long press or secondary click goes through openActions.
const ComponentCss mermasViewCss("mermas_view", R"(
.mermas { background-color: @surface; }
.mermas-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.mermas-quantity { color: @error; font-weight: 700; }
.merma-reason-badge { background-color: @error_container; color: @on_error_container; border-radius: 8px; padding: 2px 8px; font-size: 12px; }
)");

// The order here is the order of the choices in the reason filter. The list is kept by hand, so a
// reason left out of it cannot be picked there.
constexpr MermaReason kMermaListReasons[] = {MermaReason::damaged, MermaReason::expired,     MermaReason::theft,
                                             MermaReason::spoilage, MermaReason::measurement, MermaReason::transfer,
                                             MermaReason::other};

// Reads the user at the moment of the call and does not follow later changes. With no user signed
// in the optional is empty and the answer is false.
bool mermasAdministrator(ProviderContainer& container) {
  const std::optional<UserViewModel> user = container.read(authProvider);
  return user && user->role == UserRole::admin;
}

// Start and centre alignment keep the badge at the size of its text; with the default fill its
// coloured background would stretch over the whole cell.
Gtk::Widget* mermaReasonBadge(MermaReason reason) {
  auto* badge = Gtk::make_managed<Gtk::Label>(label(reason));
  badge->get_style_context()->add_class("merma-reason-badge");
  badge->set_halign(Gtk::ALIGN_START);
  badge->set_valign(Gtk::ALIGN_CENTER);
  return badge;
}

}  // namespace

// Both builders capture by reference, so they count on running before this function returns. The
// button handlers run later, on a press, and hold copies instead.
void showMermaDetailDialog(Gtk::Widget& context, ProviderContainer& container, const Merma& record,
                           const std::string& unit) {
  const auto l10n = currentL10n();
  // Taken once on opening: a change of role while the dialog is up does not alter its footer.
  const bool administrator = mermasAdministrator(container);
  // Watches the widget beneath the dialog, because that widget, and not the closing dialog,
  // becomes the context of the delete or edit dialog that follows.
  WidgetLiveness screen(context);
  // The handlers copy this pointer, not the container, so the container has to outlive the dialog.
  ProviderContainer* owner = &container;
  auto ignored = showResponsiveDialog<bool>(
      context, std::string(l10n->sDetalleDeMerma()),
      [&](const DialogHandle<bool>&) -> Gtk::Widget* {
        std::vector<Gtk::Widget*> cells;
        cells.push_back(Gtk::make_managed<DetailCell>(
            DetailCell::Options{.icon = IconCodes::localOffer, .label = "ID", .valueWidget = Gtk::make_managed<CopyableId>(record.id)}));
        cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
            .icon = IconCodes::dateRange, .label = std::string(l10n->sFecha()), .value = formatListMoment(record.createdAt)}));
        cells.push_back(Gtk::make_managed<DetailCell>(
            DetailCell::Options{.icon = IconCodes::info, .label = std::string(l10n->sRazon()), .value = label(record.reason)}));
        cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
            .icon = IconCodes::category, .label = std::string(l10n->sTipo()), .value = stockEntityTypeLabel(*l10n, record.entityType)}));
        cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
            .icon = IconCodes::inventory, .label = std::string(l10n->sCantidad()), .value = mermaQuantityText(record.quantity, unit)}));
        // The test is for presence: a record without a description gets one cell fewer rather than
        // a blank one.
        if (record.description) {
          cells.push_back(Gtk::make_managed<DetailCell>(DetailCell::Options{
              .icon = IconCodes::description, .label = std::string(l10n->productDescriptionLabel()), .value = record.description}));
        }
        auto* grid = Gtk::make_managed<DetailGrid>(cells);
        grid->set_name("merma-detail");
        return grid;
      },
      std::string(l10n->sInformacionDeLaMermaRegistrada()),
      [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        // Anyone but an administrator gets an empty box as the footer, which leaves the dialog
        // read-only.
        if (!administrator) return Gtk::make_managed<Gtk::Box>();
        // The record is the caller's reference and may be gone when a button is pressed, so the
        // handlers work from these copies.
        const std::string id = record.id;
        const Merma shown = record;
        // Opens the next dialog from an idle callback, once the press that closes this one has
        // returned to the main loop. If the screen has gone by then, mounted() gives null and
        // nothing opens.
        auto later = [screen](std::function<void(Gtk::Widget&)> open) {
          Glib::signal_idle().connect_once([screen, open] {
            if (Gtk::Widget* mounted = screen.mounted()) open(*mounted);
          });
        };
        return makeDialogFooter(
            {TarvexDialogAction{.label = std::string(l10n->commonDelete()),
                                .onPressed = [dialog, later, owner, id] {
                                  dialog.close();
                                  later([owner, id](Gtk::Widget& at) { confirmDeleteMerma(at, *owner, id); });
                                },
                                .kind = TarvexDialogActionKind::destructive,
                                .icon = IconCodes::deleteOutline,
                                .name = "merma-detail-delete"},
             TarvexDialogAction{.label = std::string(l10n->commonEdit()),
                                .onPressed = [dialog, later, owner, shown] {
                                  dialog.close();
                                  later([owner, shown](Gtk::Widget& at) { showMermaFormDialog(at, *owner, shown); });
                                },
                                .kind = TarvexDialogActionKind::primary,
                                .icon = IconCodes::edit,
                                .name = "merma-detail-edit"}});
      },
      DialogSize::large);
}

// Order matters here: bar, then its current state, then layout and frame, and the subscriptions
// last, since their callbacks use filters_ and frame_ without a null check.
MermasView::MermasView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  // The entry with the empty id stands for all reasons; showFilter passes the same empty id when
  // the filter holds no reason.
  RecordFilterChoice reasons{.name = "mermas-reason",
                             .label = std::string(l10n->sRazon()),
                             .entries = {{"", std::string(l10n->sTodasLasRazones())}},
                             .onChosen = [owner](std::string id) {
                               owner->read(mermasFilterProvider.notifier())->setReason(enumByName<MermaReason>(id));
                             }};
  // The ids are the enum names, so enumByName in onChosen can turn a chosen id back into its
  // reason and showFilter can select the matching entry.
  for (const MermaReason reason : kMermaListReasons) reasons.entries.emplace_back(std::string(enumName(reason)), label(reason));
  // The two literal ids have to equal the enum names: onChosen parses them with enumByName, and
  // showFilter writes them with enumName.
  RecordFilterChoice kinds{.name = "mermas-kind",
                           .label = std::string(l10n->sTipo()),
                           .entries = {{"", std::string(l10n->sTodosLosTipos())},
                                       {"product", stockEntityTypeLabel(*l10n, StockEntityType::product)},
                                       {"ingredient", stockEntityTypeLabel(*l10n, StockEntityType::ingredient)}},
                           .onChosen = [owner](std::string id) {
                             owner->read(mermasFilterProvider.notifier())->setEntityType(enumByName<StockEntityType>(id));
                           }};
  // The order of the choices, reasons before kinds, has to match the order of chosenIds in
  // showFilter, which are paired by position.
  filters_ = Gtk::make_managed<RecordFilterBar>(
      RecordFilterBar::Options{
          .prefix = "mermas",
          .searchHint = std::string(l10n->sDescripcionRazonIdOItem()),
          .onRange = [owner](ReportDateRange range) {
            owner->read(mermasFilterProvider.notifier())->setRange(range.start, range.end);
          },
          .onSearch = [owner](std::string text) {
            owner->read(mermasFilterProvider.notifier())->setSearchQuery(std::move(text));
          },
          .onClearAll = [owner] { owner->read(mermasFilterProvider.notifier())->clearAll(); }},
      std::vector<RecordFilterChoice>{reasons, kinds}, RecordFilterShown{});
  // The bar was built with a blank state, but the provider may already hold a filter, so its
  // current value is shown once by hand.
  showFilter(container_.read(mermasFilterProvider));

  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "mermas",
                               .filters = filters_,
                               .errorTitle = std::string(l10n->sErrorAlCargarMermas()),
                               .empty = {.icon = IconCodes::deleteSweep,
                                         .title = std::string(l10n->sNoHayMermasRegistradas()),
                                         .message = std::string(l10n->sRegistraLasPerdidasYDesperdiciosDeInventarioAqui())},
                               .createIcon = IconCodes::add,
                               .createLabel = std::string(l10n->sNuevaMerma()),
                               .createName = "mermas_create",
                               .onCreate = [this] { showMermaFormDialog(*this, container_); }});
  // Has to exist before followInto below is called, because render dereferences it unchecked.
  frame_ = std::make_unique<RecordTableFrame<NamedMerma>>(*parts.faces, *parts.table);

  // Closes the loop from the bar to the provider and back, so a filter changed elsewhere shows in
  // the bar too.
  subscriptions_ += container_.listen(mermasFilterProvider, [this](const MermasFilterState& next) { showFilter(next); });
  subscriptions_ += followInto(container_, filteredMermasWithNamesProvider, rows_, [this] { render(); });
}

// Ends the liveness before the members are destroyed, so that callbacks wrapped in whileAlive stop
// reaching this view.
MermasView::~MermasView() { WidgetLiveness(*this).end(); }

// Translates the provider's filter into what the bar displays. With just a reason set, chosenIds
// holds that reason's name first and an empty string second, which selects the entry for all
// types.
void MermasView::showFilter(const MermasFilterState& filter) {
  filters_->show(RecordFilterShown{
      .range = ReportDateRange{filter.startDate, filter.endDate},
      .searchQuery = filter.searchQuery,
      .chosenIds = {filter.reason ? std::string(enumName(*filter.reason)) : std::string(),
                    filter.entityType ? std::string(enumName(*filter.entityType)) : std::string()},
      .activeCount = activeMermaFilters(filter)});
}

// Copies the record and unit out of the row, since an action may be chosen after the table has
// replaced its rows. A long press asks for the sheet, a secondary click for the menu.
void MermasView::openActions(const NamedMerma& row, bool sheet) {
  const Merma record = row.merma;
  const std::string unit = row.entityUnit;
  // All three callbacks are filled in whatever the role; the administrator flag travels with them.
  // An action chosen after the view has gone does nothing, thanks to whileAlive.
  RecordRowActions actions{
      .view = whileAlive(*this, [this, record, unit] { showMermaDetailDialog(*this, container_, record, unit); }),
      .edit = whileAlive(*this, [this, record] { showMermaFormDialog(*this, container_, record); }),
      .remove = whileAlive(*this, [this, record] { confirmDeleteMerma(*this, container_, record.id); }),
      .administrator = mermasAdministrator(container_)};
  if (sheet) showRecordActionSheet(*this, std::move(actions));
  else showRecordActionMenu(*this, std::move(actions));
}

// Null until the constructor has made the frame; after that the answer is the frame's.
SortableDataTable<NamedMerma>* MermasView::table() const { return frame_ ? frame_->table() : nullptr; }

// Runs on each change of the rows. The description is read afresh from the filter provider, so it
// tells which filter is in force at this render; buildTable attaches it to the export.
void MermasView::render() {
  const auto l10n = currentL10n();
  const std::string description = mermasFilterDescription(*l10n, container_.read(mermasFilterProvider));
  // The frame receives the whole async value, not just a list, and calls back for a table when it
  // needs one.
  frame_->render(rows_, mermasColumns(*l10n), description,
                 [this](const std::vector<NamedMerma>& rows, std::vector<SortableColumn<NamedMerma>> columns,
                        const std::string& description) { return buildTable(rows, std::move(columns), description); });
}

// The cell builder tells columns apart by index, so reordering mermasColumns means changing the
// numbers here as well: 1 is the id, 2 the reason badge, 4 may show a dash and 5 is the quantity.
SortableDataTable<NamedMerma>* MermasView::buildTable(const std::vector<NamedMerma>& rows,
                                                      std::vector<SortableColumn<NamedMerma>> columns,
                                                      const std::string& description) {
  // Copied before the move below empties columns. The shared pointer keeps the definitions alive
  // for as long as the cell builder and lets copies of that builder use one vector.
  auto shared = std::make_shared<std::vector<SortableColumn<NamedMerma>>>(columns);
  // The table opens sorted on column 0 in descending order.
  auto* table = Gtk::make_managed<SortableDataTable<NamedMerma>>(
      rows, std::move(columns),
      SortableDataTableOptions<NamedMerma>{
          .cellBuilder = [shared](const NamedMerma& row, std::size_t column) -> Gtk::Widget* {
            if (column == 1) return Gtk::make_managed<CopyableId>(row.merma.id);
            if (column == 2) return mermaReasonBadge(row.merma.reason);
            // Other columns use the text their own definition gives for the row, so the cell needs
            // no formatting rules of its own.
            const std::string text = (*shared)[column].shownText(row);
            // An empty text becomes a dash in column 4 alone; elsewhere it stays empty.
            auto* label = Gtk::make_managed<Gtk::Label>(column == 4 && text.empty() ? std::string("-") : text);
            label->get_style_context()->add_class(column == 5 ? "mermas-quantity" : "mermas-cell");
            // The quantity is set flush right so that figures line up; the other labels start at
            // the left.
            label->set_xalign(column == 5 ? 1 : 0);
            label->set_ellipsize(Pango::ELLIPSIZE_END);
            return label;
          },
          .onRowTap = [this](const NamedMerma& row) {
            showMermaDetailDialog(*this, container_, row.merma, row.entityUnit);
          },
          .onRowLongPress = [this](const NamedMerma& row) { openActions(row, true); },
          .onRowSecondaryTap = [this](const NamedMerma& row, TableScreenPoint) { openActions(row, false); },
          .initialSortColumn = 0,
          .initialSortAscending = false,
          .exportTarget = TableExportTarget{&container_, "mermas", description}});
  table->set_name("mermas-table");
  return table;
}

}  // namespace tarvex
