// SPDX-License-Identifier: MIT
#include "features/reports/stock_movements_view.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/enum_support.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/theme/component_css.h"
#include "features/common/filters/record_filter_bar.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Shows stock movements in a sortable table whose filter lives in a provider. The filter bar's
// callbacks write to the filter notifier and touch no widget; a listener on the same provider
// brings the new state back to the bar through showFilter. followInto keeps rows_ in step with the
// filtered list and calls render, which gives the frame the rows, the columns and buildTable as
// its table maker. The bar and the frame must exist before the constructor subscribes, because
// both handlers use them.
const ComponentCss stockMovementsViewCss("stock_movements_view", R"(
.stock-movements { background-color: @surface; }
.stock-movements-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.stock-movements-quantity { font-weight: 700; }
.stock-movements-quantity.adds { color: @tertiary; }
.stock-movements-quantity.takes { color: @error; }
)");

// The first entry has an empty id and stands for no type filter; the others use the enum name as
// id and the translated label as text. showFilter selects by these ids, so the two must agree.
RecordFilterChoice movementTypeChoice(std::function<void(std::string)> onChosen) {
  const auto l10n = currentL10n();
  RecordFilterChoice choice{.name = "stock-movements-type", .label = std::string(l10n->sTipo()), .entries = {},
                            .onChosen = std::move(onChosen)};
  choice.entries.emplace_back("", std::string(l10n->sTodosLosTipos()));
  for (MovementType type : enumValues<MovementType>()) choice.entries.emplace_back(std::string(enumName(type)), label(type));
  return choice;
}

Gtk::Label* cellLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("stock-movements-cell");
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  // The label may be cut with an ellipsis, so the tooltip carries the full text.
  label->set_tooltip_text(text);
  return label;
}

}  // namespace

MovementTypeBadge::MovementTypeBadge(MovementType type) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {
  // The warning colour and the tune icon are the starting values, so a type that is neither in_
  // nor out keeps them, as would one added to the enum later.
  std::string colour = "text_warning";
  int icon = IconCodes::tune;
  if (type == MovementType::in_) {
    colour = "tertiary";
    icon = IconCodes::southWest;
  } else if (type == MovementType::out) {
    colour = "error";
    icon = IconCodes::northEast;
  }
  auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = tarvex::label(type), .foreground = colour, .background = colour, .backgroundPercent = 15, .icon = icon});
  chip->set_name("movement-type-badge");
  set_valign(Gtk::ALIGN_CENTER);
  pack_start(*chip, Gtk::PACK_SHRINK);
  show_all();
}

StockMovementsView::StockMovementsView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  // The filter callbacks capture this pointer and not the view, so they need only the container to
  // outlive the bar.
  ProviderContainer* owner = &container_;
  auto chooseType = [owner](std::string name) {
    std::optional<MovementType> type;
    // Turns the chosen id back into an enum value. The empty id of the all-types entry matches no
    // member, so the notifier receives nullopt.
    for (MovementType member : enumValues<MovementType>())
      if (enumName(member) == name) type = member;
    owner->read(stockMovementsFilterProvider.notifier())->setMovementType(type);
  };
  filters_ = Gtk::make_managed<RecordFilterBar>(
      RecordFilterBar::Options{
          .prefix = "stock-movements",
          .searchHint = std::string(l10n->sItemMotivoOId()),
          .onRange = [owner](ReportDateRange range) {
            owner->read(stockMovementsFilterProvider.notifier())->setRange(range.start, range.end);
          },
          .onSearch = [owner](std::string text) {
            owner->read(stockMovementsFilterProvider.notifier())->setSearchQuery(std::move(text));
          },
          .onClearAll = [owner] { owner->read(stockMovementsFilterProvider.notifier())->clearAll(); }},
      std::vector<RecordFilterChoice>{movementTypeChoice(chooseType)}, RecordFilterShown{});
  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "stock-movements",
                               .filters = filters_,
                               .errorTitle = std::string(l10n->sErrorAlCargarMovimientos()),
                               .empty = {.icon = IconCodes::swapVert,
                                         .title = std::string(l10n->sNoHayMovimientosRegistrados()),
                                         .message = std::string(l10n->sLosAjustesYTransferenciasDeStockApareceranAqui())}});
  // render dereferences frame_ without a test, so this comes before followInto.
  frame_ = std::make_unique<RecordTableFrame<EnrichedMovement>>(*parts.faces, *parts.table);
  // Brings the bar in line with a filter that was already set before this page was opened.
  showFilter(container_.read(stockMovementsFilterProvider));

  subscriptions_ +=
      container_.listen(stockMovementsFilterProvider, [this](const StockMovementsFilterState& next) { showFilter(next); });
  subscriptions_ += followInto(container_, filteredStockMovementsProvider, rows_, [this] { render(); });
}

// The destructor body runs before the members are destroyed, so liveness ends while the fields are
// still whole.
StockMovementsView::~StockMovementsView() { WidgetLiveness(*this).end(); }

void StockMovementsView::showFilter(const StockMovementsFilterState& filter) {
  // An unset type becomes the empty id, which selects the all-types entry.
  filters_->show(RecordFilterShown{
      .range = ReportDateRange{filter.startDate, filter.endDate},
      .searchQuery = filter.searchQuery,
      .chosenIds = {filter.movementType ? std::string(enumName(*filter.movementType)) : std::string()},
      .activeCount = activeExtraStockMovementFilters(filter)});
}

// Gives null while there is no frame; otherwise the frame decides whether a table is there.
SortableDataTable<EnrichedMovement>* StockMovementsView::table() const { return frame_ ? frame_->table() : nullptr; }

void StockMovementsView::render() {
  const auto l10n = currentL10n();
  // Read at render time so that the export subtitle built from it matches the filter in force for
  // this table.
  const std::string description =
      stockMovementsFilterDescription(*l10n, container_.read(stockMovementsFilterProvider));
  frame_->render(rows_, stockMovementsColumns(*l10n), description,
                 [this](const std::vector<EnrichedMovement>& rows,
                        std::vector<SortableColumn<EnrichedMovement>> columns,
                        const std::string& description) { return buildTable(rows, std::move(columns), description); });
}

SortableDataTable<EnrichedMovement>* StockMovementsView::buildTable(
    const std::vector<EnrichedMovement>& rows, std::vector<SortableColumn<EnrichedMovement>> columns,
    const std::string& description) {
  // The columns are copied before the next statement moves them into the table. The cell builder
  // is called after this method's locals are gone, so it shares ownership of the copy.
  auto shared = std::make_shared<std::vector<SortableColumn<EnrichedMovement>>>(columns);
  auto* table = Gtk::make_managed<SortableDataTable<EnrichedMovement>>(
      rows, std::move(columns),
      SortableDataTableOptions<EnrichedMovement>{
          .cellBuilder = [shared](const EnrichedMovement& row, std::size_t column) -> Gtk::Widget* {
            // These indexes follow the order in stockMovementsColumns: 1 is the id, 2 the type and
            // 4 the quantity, while the rest are plain labels. Reordering the columns there means
            // changing the numbers here.
            if (column == 1) return Gtk::make_managed<CopyableId>(row.movement.id);
            if (column == 2) return Gtk::make_managed<MovementTypeBadge>(row.movement.movementType);
            Gtk::Label* label = cellLabel((*shared)[column].shownText(row));
            if (column == 4) {
              label->set_xalign(1);
              label->get_style_context()->add_class("stock-movements-quantity");
              // The colour class comes from addsStock and not from the sign in the shown text, so
              // a change of number format leaves it alone.
              label->get_style_context()->add_class(addsStock(row.movement) ? "adds" : "takes");
            }
            return label;
          },
          .initialSortColumn = 0,
          .initialSortAscending = false,
          .exportTarget = TableExportTarget{&container_, "movimientos_stock", description}});
  table->set_name("stock-movements-table");
  return table;
}

}  // namespace tarvex
