// SPDX-License-Identifier: MIT
#include "features/fixed_expenses/fixed_expenses_view.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/currency/currency_text.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kpi/kpi_tile.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_category_widgets.h"
#include "features/fixed_expenses/fixed_expense_form_dialog.h"
#include "features/common/dialogs/reasoned_delete_dialog.h"
#include "features/common/filters/record_filter_bar.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/record_row_actions.h"
#include "presentation/expense_categories/expense_categories_state.h"
#include "presentation/fixed_expenses/fixed_expenses_state.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "network/sync/command_result.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

namespace tarvex {
namespace {

// Shows the list of fixed expenses with a filter bar, KPI tiles and a sortable table, and starts
// creating, editing, pausing and deleting them. A choice in the filter bar is written to the
// filter provider; the listener on that provider then brings it back to the bar and the table. The
// filtered rows arrive in `fixedExpenses_`, and `render()` turns them into the table and the
// tiles. Row gestures open the form or an action menu, whose pause and delete entries write
// through the repository. The constructor must build the bar, the page layout and the table frame
// before it subscribes, because the callbacks use all three.
const ComponentCss fixedExpensesViewCss("fixed_expenses_view", R"(
.fixed-expenses { background-color: @surface; }
.fixed-expenses-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.fixed-expenses-amount { color: @error; font-weight: 700; }
.fixed-expenses-active, .fixed-expenses-active label { color: @primary; font-size: 12px; font-weight: 600; }
.fixed-expenses-paused, .fixed-expenses-paused label { color: @outline; font-size: 12px; font-weight: 600; }
)");

// Marks both the pause action in the row menu and the paused state in the status column.
constexpr int kPauseCircle = 0xF262;  // "pause"

// Serves the KPI tiles only; the amount column gives `CurrencyText` its own "-$" prefix.
std::string fixedExpensesMoney(double value) { return "$" + CurrencyFormatter::formatPrice(value); }

// Entries use the category name as both id and text, so the filter works by name. The first entry
// has an empty id, which `renderChoices()` turns into "no category filter".
RecordFilterChoice fixedExpenseCategoryChoice(const AsyncValue<std::vector<ExpenseCategory>>& categories,
                                              std::function<void(std::string)> onChosen) {
  const auto l10n = currentL10n();
  RecordFilterChoice choice{.name = "fixed-expenses-category", .label = std::string(l10n->sCategoria()),
                            .entries = {}, .onChosen = std::move(onChosen)};
  choice.entries.emplace_back("", std::string(l10n->sTodasLasCategorias()));
  // The error is tested before loading, so a state that reports both shows the error. `value()` is
  // reached only when neither holds.
  if (categories.hasError()) choice.error = std::string(l10n->commonError());
  else if (categories.isLoading()) choice.loading = true;
  else for (const ExpenseCategory& category : categories.value()) choice.entries.emplace_back(category.name, category.name);
  return choice;
}

// The ids are a contract with two other places: the constructor's callback turns them into an
// optional bool, and `showFilter()` turns that back into an id. Change a string in all three
// together.
RecordFilterChoice fixedExpenseStatusChoice(std::function<void(std::string)> onChosen) {
  const auto l10n = currentL10n();
  RecordFilterChoice choice{.name = "fixed-expenses-status", .label = std::string(l10n->productStatus()),
                            .entries = {}, .onChosen = std::move(onChosen)};
  choice.entries.emplace_back("", std::string(l10n->sTodos()));
  choice.entries.emplace_back("active", std::string(l10n->sActivos()));
  choice.entries.emplace_back("paused", std::string(l10n->sPausados()));
  return choice;
}

// `id` and `reason` are taken by value because a coroutine may still run after the caller's
// arguments are gone. `container` is a plain pointer and must outlive the task. `throwIfFailed`
// turns a failed result into an exception, so whoever awaits the task learns of it.
Task<void> deleteFixedExpenseChecked(ProviderContainer* container, std::string id, std::string reason) {
  auto deleting = container->read(fixedExpenseRepositoryProvider)->deleteById(std::move(id), std::move(reason));
  throwIfFailed(co_await std::move(deleting));
}

// The switch reports nothing here: a failure takes the uncaught-error road.
Task<void> flipFixedExpense(ProviderContainer* container, std::string id, bool active) {
  // `active` is the state to write, not the current one: for a running expense the caller passes
  // false.
  auto writing = container->read(fixedExpenseRepositoryProvider)->updateActive(std::move(id), active);
  co_await std::move(writing);
}

}  // namespace

FixedExpensesView::FixedExpensesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  // The filter callbacks capture this pointer instead of the view, since they need nothing but the
  // container.
  ProviderContainer* owner = &container_;
  // The position in the vector is the index of the choice: category is 0, status is 1. The
  // category choice starts with a callback that does nothing, which `renderChoices()` replaces
  // below. The range handler is empty because the bar is built without dates.
  filters_ = Gtk::make_managed<RecordFilterBar>(
      RecordFilterBar::Options{
          .prefix = "fixed-expenses",
          .searchHint = std::string(l10n->sDescripcionOCategoria()),
          .onRange = [](ReportDateRange) {},
          .onSearch = [owner](std::string text) {
            owner->read(fixedExpensesFilterProvider.notifier())->setSearchQuery(std::move(text));
          },
          .onClearAll = [owner] { owner->read(fixedExpensesFilterProvider.notifier())->clearAll(); },
          .withDates = false},
      std::vector<RecordFilterChoice>{fixedExpenseCategoryChoice(categories_, [](std::string) {}),
                                      fixedExpenseStatusChoice([owner](std::string id) {
                                        // Three outcomes: "" clears the filter, "active" stores
                                        // true and "paused" stores false.
                                        owner->read(fixedExpensesFilterProvider.notifier())
                                            ->setActive(id.empty() ? std::nullopt : std::optional(id == "active"));
                                      })},
      RecordFilterShown{});
  renderChoices();
  // `frame_` and `kpis_` are not set yet, so this call relies on `table()` being null to skip
  // `render()`.
  showFilter();

  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "fixed-expenses",
                               .filters = filters_,
                               .errorTitle = std::string(l10n->sErrorAlCargarGastosFijos()),
                               .empty = {.icon = IconCodes::repeat,
                                         .title = std::string(l10n->sNoHayGastosFijosRegistrados()),
                                         .message = std::string(l10n->sRegistraTusGastosRecurrentesAlquilerServiciosEtcAqui())},
                               .withKpis = true,
                               .createIcon = IconCodes::add,
                               .createLabel = std::string(l10n->sNuevoGastoFijo()),
                               .createName = "fixed_expenses_create",
                               .onCreate = [this] { showFixedExpenseFormDialog(*this, container_); }});
  kpis_ = parts.kpis;
  // The frame draws into areas made by the layout above, and `render()` goes through it, so it has
  // to exist before the subscriptions start.
  frame_ = std::make_unique<RecordTableFrame<FixedExpense>>(*parts.faces, *parts.table, FilterLine::retitles);

  subscriptions_ += container_.listen(fixedExpensesFilterProvider,
                                      [this](const FixedExpensesFilterState&) { showFilter(); });
  subscriptions_ += watchExpenseCategories(container_, categories_, [this] {
    renderChoices();
    if (table() != nullptr) {
      // The cell builder holds a copy of the categories taken when the table was built. A table
      // already on screen is therefore renewed before rendering; otherwise its badges would keep
      // the old list.
      frame_->renewTable();
      render();
    }
  });
  subscriptions_ += followInto(container_, filteredFixedExpensesProvider, fixedExpenses_, [this] { render(); });
}

// Ends the liveness that the `whileAlive` callbacks of `openActions()` are tied to, as they
// capture `this`.
FixedExpensesView::~FixedExpensesView() { WidgetLiveness(*this).end(); }

// Rebuilds only choice 0, as the status entries never depend on loaded data. Runs again whenever
// the watched categories change.
void FixedExpensesView::renderChoices() {
  ProviderContainer* owner = &container_;
  filters_->setChoice(0, fixedExpenseCategoryChoice(categories_, [owner](std::string name) {
                        owner->read(fixedExpensesFilterProvider.notifier())
                            ->setCategory(name.empty() ? std::nullopt : std::optional(name));
                      }));
}

void FixedExpensesView::showFilter() {
  const FixedExpensesFilterState filter = container_.read(fixedExpensesFilterProvider);
  // The inverse of the constructor's mapping: no value gives "", true gives "active", false gives
  // "paused".
  const std::string status = !filter.active ? "" : (*filter.active ? "active" : "paused");
  // `chosenIds` must keep the order of the choices, category first and status second. An empty id
  // selects the "all" entry.
  filters_->show(RecordFilterShown{.range = {},
                                   .searchQuery = filter.searchQuery,
                                   .chosenIds = {filter.category.value_or(""), status},
                                   .activeCount = activeFixedExpenseFilters(filter)});
  // The table also carries a description of the filter, so it is rendered again here and not only
  // when the rows change.
  if (table() != nullptr) render();
}

// With no user the answer is false. The role is read each time a menu opens, so a change of role
// shows at the next opening.
bool FixedExpensesView::administrator() const {
  const std::optional<UserViewModel> user = container_.read(authProvider);
  return user && user->role == UserRole::admin;
}

// The callbacks copy the expense, because the menu can outlast the row reference passed in.
// `sheet` is true for a long press and false for a secondary click.
void FixedExpensesView::openActions(const FixedExpense& fixedExpense, bool sheet) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  auto open = whileAlive(*this, [this, fixedExpense] { showFixedExpenseFormDialog(*this, container_, fixedExpense); });
  // Viewing and editing share one callback, the form dialog. The toggle names the action, not the
  // state: an active expense offers "pause" with the pause icon, a paused one offers "activate".
  RecordRowActions actions{
      .view = open,
      .edit = open,
      .remove = whileAlive(*this, [this, fixedExpense] { confirmDelete(fixedExpense); }),
      .administrator = administrator(),
      .toggle = RecordRowToggle{.label = std::string(fixedExpense.active ? l10n->sPausar() : l10n->sActivar()),
                                .icon = fixedExpense.active ? kPauseCircle : IconCodes::playArrow,
                                .run = whileAlive(*this, [this, owner, fixedExpense] {
                                  // The new state is the opposite of what the row held when the
                                  // menu opened. The task runs in the view's `scope_`.
                                  scope_.spawn(flipFixedExpense(owner, fixedExpense.id, !fixedExpense.active));
                                })},
      .viewInMenu = true};
  if (sheet) showRecordActionSheet(*this, std::move(actions));
  else showRecordActionMenu(*this, std::move(actions));
}

// The delete callback holds only the container pointer and a copy of the id, so it does not depend
// on the view or the row. The dialog supplies the reason and receives the task.
void FixedExpensesView::confirmDelete(const FixedExpense& fixedExpense) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = fixedExpense.id;
  showReasonedDeleteDialog(*this, ReasonedDeleteOptions{.title = std::string(l10n->sEliminarGastoFijo()),
                                                        .message = l10n->sEliminarArg0(fixedExpense.description),
                                                        .remove = [owner, id](std::string reason) {
                                                          return deleteFixedExpenseChecked(owner, id, std::move(reason));
                                                        }});
}

// Passes the rows, columns and filter description to the frame along with a builder for the table,
// then refreshes the tiles if a table stands.
void FixedExpensesView::render() {
  const auto l10n = currentL10n();
  const std::string description = fixedExpensesFilterDescription(*l10n, container_.read(fixedExpensesFilterProvider));

  frame_->render(
      fixedExpenses_, fixedExpensesColumns(*l10n), description,
      [this](const std::vector<FixedExpense>& rows, auto columns, const std::string& description) {
        // The columns are moved into the table just below, yet the cell builder needs their text
        // functions later. This copy must be made before that move; the shared pointer lets copies
        // of the builder use one vector.
        auto shared = std::make_shared<std::vector<SortableColumn<FixedExpense>>>(columns);
        // The badge receives one of three states: no value while categories load, an empty list
        // after an error, or the loaded list. A value is tested first, so it wins if an error is
        // present too.
        std::optional<std::vector<ExpenseCategory>> known;
        if (categories_.hasValue()) known = categories_.value();
        else if (categories_.hasError()) known = std::vector<ExpenseCategory>{};
        auto* table = Gtk::make_managed<SortableDataTable<FixedExpense>>(
            rows, std::move(columns),
            SortableDataTableOptions<FixedExpense>{
                .cellBuilder = [this, shared, known](const FixedExpense& row, std::size_t column) -> Gtk::Widget* {
                  // These indexes follow the order of `fixedExpensesColumns()`: 1 is category, 3
                  // frequency, 4 amount and 5 status. Reordering the columns there means changing
                  // the numbers here; the rest fall through to the plain label.
                  if (column == 1) return Gtk::make_managed<ExpenseCategoryBadge>(known, row.category);
                  if (column == 3) {
                    // One colour serves text and background; at 15 percent the background becomes
                    // a light tint of it.
                    const std::string colour = frequencyColourToken(row.frequency);
                    return Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = label(row.frequency),
                                                                             .foreground = colour,
                                                                             .background = colour,
                                                                             .backgroundPercent = 15});
                  }
                  if (column == 4) {
                    auto* amount = Gtk::make_managed<CurrencyText>(
                        container_, row.amount,
                        CurrencyText::Options{.prefix = "-$", .textClass = std::string("label-large"), .xalign = 1});
                    amount->get_style_context()->add_class("fixed-expenses-amount");
                    amount->set_halign(Gtk::ALIGN_END);
                    return amount;
                  }
                  if (column == 5) {
                    auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
                    // The class sits on the box, and the stylesheet's `label` selectors carry its
                    // colour and size to the text inside.
                    status->get_style_context()->add_class(row.active ? "fixed-expenses-active" : "fixed-expenses-paused");
                    status->pack_start(*Gtk::make_managed<IconGlyph>(row.active ? IconCodes::checkCircle : kPauseCircle, 18),
                                       Gtk::PACK_SHRINK);
                    status->pack_start(*Gtk::make_managed<Gtk::Label>((*shared)[5].displayValue(row)), Gtk::PACK_SHRINK);
                    return status;
                  }
                  auto* text = Gtk::make_managed<Gtk::Label>((*shared)[column].shownText(row));
                  text->get_style_context()->add_class("fixed-expenses-cell");
                  text->set_xalign(0);
                  // Long text is cut with an ellipsis at the end instead of demanding its full
                  // width.
                  text->set_ellipsize(Pango::ELLIPSIZE_END);
                  return text;
                },
                .onRowTap = [this](const FixedExpense& row) { showFixedExpenseFormDialog(*this, container_, row); },
                .onRowLongPress = [this](const FixedExpense& row) { openActions(row, true); },
                .onRowSecondaryTap = [this](const FixedExpense& row, TableScreenPoint) { openActions(row, false); },
                .initialSortColumn = 0,
                .initialSortAscending = false,
                .exportTarget = TableExportTarget{&container_, "gastos_fijos", description}});
        table->set_name("fixed-expenses-table");
        return table;
      });
  // Without a table the tiles keep what they last showed, and `value()` below is not read.
  if (table() == nullptr) return;
  // Computed from the filtered rows, so the tiles follow the filter. With 4 rows of which 3 are
  // active, the last tile reads "3 / 4".
  const FixedExpensesKpis kpis = fixedExpensesKpis(fixedExpenses_.value());
  showKpiTiles(*kpis_, "fixed-expenses-kpis",
               {{.title = std::string(l10n->sTotalGastosFijos()), .value = fixedExpensesMoney(kpis.total),
                 .icon = IconCodes::repeat, .colour = "error", .name = "fixed-expenses-kpi-total",
                 .caption = std::string(l10n->sEquivalenteMensual())},
                {.title = std::string(l10n->sRegistros()), .value = std::to_string(kpis.count),
                 .icon = IconCodes::receipt, .name = "fixed-expenses-kpi-count"},
                {.title = std::string(l10n->sPromedio()), .value = fixedExpensesMoney(kpis.average), .icon = 0xF462,
                 .name = "fixed-expenses-kpi-average"},
                {.title = std::string(l10n->sActivos()),
                 .value = std::to_string(kpis.active) + " / " + std::to_string(kpis.count),
                 .icon = IconCodes::checkCircle, .name = "fixed-expenses-kpi-active"}});
}

}  // namespace tarvex
