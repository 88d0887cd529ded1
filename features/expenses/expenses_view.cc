// SPDX-License-Identifier: MIT
#include "features/expenses/expenses_view.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/currency/currency_text.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kpi/kpi_tile.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_category_widgets.h"
#include "features/expenses/expense_dialogs.h"
#include "features/common/filters/record_filter_bar.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/record_row_actions.h"
#include "presentation/expense_categories/expense_categories_state.h"
#include "presentation/expenses/expenses_state.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Lays out the expense list with its filter bar, figures and sortable table, and redraws them from
// provider state. The constructor builds the bar, the page and the table frame before it starts
// following the providers, because the listeners use all three. A choice made in the bar goes to
// the notifier of expensesFilterProvider; the new state comes back through showFilter(), while the
// filtered rows arrive in expenses_ and are handed to the frame by render(). Users and categories
// come on streams of their own and refresh both the filter lists and an existing table.
const ComponentCss expensesViewCss("expenses_view", R"(
.expenses { background-color: @surface; }
.expenses-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.expenses-amount { color: @error; font-weight: 700; }
)");

// Serves the total and average tiles. The table's amounts don't pass through here: they use
// CurrencyText with a prefix of its own.
std::string expensesMoney(double value) { return "$" + CurrencyFormatter::formatPrice(value); }

// The category's name fills both halves of each pair, so the filter works by name and not by id,
// and the name is what onChosen receives.
RecordFilterChoice expenseCategoryChoice(const AsyncValue<std::vector<ExpenseCategory>>& categories,
                                         std::function<void(std::string)> onChosen) {
  const auto l10n = currentL10n();
  return listFilterChoice(
      "expenses-category", std::string(l10n->sCategoria()), std::string(l10n->sTodasLasCategorias()), categories,
      [](const ExpenseCategory& category) { return std::optional(std::pair(category.name, category.name)); },
      std::move(onChosen));
}

}  // namespace

ExpensesView::ExpensesView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  // The bar's callbacks hold the container and not the view, so they don't depend on the view's
  // members; the container has to outlive the bar.
  ProviderContainer* owner = &container_;
  // The two choices given here have callbacks that do nothing. renderChoices() replaces them by
  // position straight afterwards: 0 is the category, 1 the user.
  filters_ = Gtk::make_managed<RecordFilterBar>(
      RecordFilterBar::Options{
          .prefix = "expenses",
          .searchHint = std::string(l10n->sDescripcionOCategoria()),
          .onRange = [owner](ReportDateRange range) {
            owner->read(expensesFilterProvider.notifier())->setRange(range.start, range.end);
          },
          .onSearch = [owner](std::string text) {
            owner->read(expensesFilterProvider.notifier())->setSearchQuery(std::move(text));
          },
          .onClearAll = [owner] { owner->read(expensesFilterProvider.notifier())->clearAll(); }},
      std::vector<RecordFilterChoice>{
          expenseCategoryChoice(categories_, [](std::string) {}),
          userFilterChoice("expenses-user", std::nullopt, false, [](std::string) {})},
      RecordFilterShown{});
  renderChoices();
  // Can run before frame_ exists, because table() returns null until then and showFilter() skips
  // the redraw.
  showFilter();

  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "expenses",
                               .filters = filters_,
                               .errorTitle = std::string(l10n->sErrorAlCargarGastos()),
                               .empty = {.icon = IconCodes::receipt,
                                         .title = std::string(l10n->sNoHayGastosRegistrados()),
                                         .message = std::string(l10n->sRegistraTusGastosOperacionalesAqui())},
                               .withKpis = true,
                               .createIcon = IconCodes::add,
                               .createLabel = std::string(l10n->sNuevoGasto()),
                               .createName = "expenses_create",
                               .onCreate = [this] { showExpenseDialog(*this, container_); }});
  kpis_ = parts.kpis;
  frame_ = std::make_unique<RecordTableFrame<Expense>>(*parts.faces, *parts.table, FilterLine::retitles);

  subscriptions_ += container_.listen(expensesFilterProvider, [this](const ExpensesFilterState&) { showFilter(); });
  // A stream without a value leaves users_ empty, and usersFailed_ tells the filter list whether
  // that comes from an error.
  subscriptions_ += container_.listen(
      usersStreamProvider,
      [this](const AsyncValue<std::vector<User>>& users) {
        usersFailed_ = users.hasError();
        users_ = users.hasValue() ? std::optional(users.value()) : std::nullopt;
        renderChoices();
        // The user names only feed the filter's description, so without a table there is nothing
        // to redraw; the first table comes from the expenses themselves.
        if (table() != nullptr) render();
      },
      {}, true);
  subscriptions_ += watchExpenseCategories(container_, categories_, [this] {
    renderChoices();
    if (table() != nullptr) {
      frame_->renewTable();  // the badges follow the categories
      render();
    }
  });
  // Unlike the other listeners this one calls render() without asking for a table, since it is the
  // arrival of rows that brings the first one.
  subscriptions_ += followInto(container_, filteredExpensesProvider, expenses_, [this] { render(); });
}

// Runs before the members are destroyed, so the liveness behind the whileAlive() callbacks ends
// while the view is still whole.
ExpensesView::~ExpensesView() { WidgetLiveness(*this).end(); }

// Replaces both lists whole, from whatever users and categories are known now. The positions have
// to match the constructor's order and that of chosenIds in showFilter(). Users are chosen by id,
// categories by name.
void ExpensesView::renderChoices() {
  ProviderContainer* owner = &container_;
  filters_->setChoice(0, expenseCategoryChoice(categories_, [owner](std::string name) {
                        owner->read(expensesFilterProvider.notifier())->setCategory(chosenFilterId(std::move(name)));
                      }));
  filters_->setChoice(1, userFilterChoice("expenses-user", users_, usersFailed_, [owner](std::string id) {
                        owner->read(expensesFilterProvider.notifier())->setUser(chosenFilterId(std::move(id)));
                      }));
}

// Reads the state itself instead of taking it from the listener, so the constructor can call it
// too. The table is redrawn because its description names the filter.
void ExpensesView::showFilter() {
  const ExpensesFilterState filter = container_.read(expensesFilterProvider);
  filters_->show(RecordFilterShown{.range = ReportDateRange{filter.startDate, filter.endDate},
                                   .searchQuery = filter.searchQuery,
                                   .chosenIds = {filter.category.value_or(""), filter.userId.value_or("")},
                                   .activeCount = activeExpenseFilters(filter)});
  if (table() != nullptr) render();
}

// Read when a row's actions are opened and not watched, so a change of role counts from the next
// opening. Nobody signed in means no administrator.
bool ExpensesView::administrator() const {
  const std::optional<UserViewModel> user = container_.read(authProvider);
  return user && user->role == UserRole::admin;
}

// Each callback keeps its own copy of the expense, as it runs after this call has returned and the
// row's reference may be gone. All three actions are filled in whatever the role; the
// administrator flag travels with them. A long press asks for the sheet, a secondary click for the
// menu.
void ExpensesView::openActions(const Expense& expense, bool sheet) {
  RecordRowActions actions{
      .view = whileAlive(*this, [this, expense] { showExpenseDetailDialog(*this, container_, expense); }),
      .edit = whileAlive(*this, [this, expense] { showExpenseDialog(*this, container_, expense); }),
      .remove = whileAlive(*this, [this, expense] { confirmDeleteExpense(*this, container_, expense); }),
      .administrator = administrator(),
      .viewInMenu = true};
  if (sheet) showRecordActionSheet(*this, std::move(actions));
  else showRecordActionMenu(*this, std::move(actions));
}

void ExpensesView::render() {
  const auto l10n = currentL10n();
  // Stays without a value until the users are known, which keeps "names unknown" apart from "no
  // users". If an id came twice, emplace would keep the first name.
  std::optional<std::map<std::string, std::string>> names;
  if (users_) {
    names.emplace();
    for (const User& user : *users_) names->emplace(user.id, user.name);
  }
  const std::string description = expensesFilterDescription(*l10n, container_.read(expensesFilterProvider), names);

  frame_->render(
      expenses_, expensesColumns(*l10n), description,
      [this](const std::vector<Expense>& rows, auto columns, const std::string& description) {
        // Copied before the columns are moved into the table: the cell builder runs later and
        // still needs to look them up by index.
        auto shared = std::make_shared<std::vector<SortableColumn<Expense>>>(columns);
        // Three cases for the badge: no value while the categories load, an empty list after an
        // error, otherwise the list. The cell builder keeps this copy, which is why a change of
        // categories has to renew the table before render().
        std::optional<std::vector<ExpenseCategory>> known;
        if (categories_.hasValue()) known = categories_.value();
        else if (categories_.hasError()) known = std::vector<ExpenseCategory>{};
        auto* table = Gtk::make_managed<SortableDataTable<Expense>>(
            rows, std::move(columns),
            SortableDataTableOptions<Expense>{
                .cellBuilder = [this, shared, known](const Expense& expense, std::size_t column) -> Gtk::Widget* {
                  // The numbers are positions in expensesColumns(): 1, 2 and 4 get widgets of
                  // their own, the others show their column's text. Reordering the columns means
                  // changing these numbers and initialSortColumn as well.
                  if (column == 1) return Gtk::make_managed<CopyableId>(expense.id);
                  if (column == 2) return Gtk::make_managed<ExpenseCategoryBadge>(known, expense.category);
                  if (column == 4) {
                    // The minus belongs to the prefix alone; the amount is passed on unchanged.
                    auto* amount = Gtk::make_managed<CurrencyText>(
                        container_, expense.amount,
                        CurrencyText::Options{.prefix = "-$", .textClass = std::string("label-large"), .xalign = 1});
                    amount->get_style_context()->add_class("expenses-amount");
                    amount->set_halign(Gtk::ALIGN_END);
                    return amount;
                  }
                  auto* label = Gtk::make_managed<Gtk::Label>((*shared)[column].shownText(expense));
                  label->get_style_context()->add_class("expenses-cell");
                  label->set_xalign(0);
                  label->set_ellipsize(Pango::ELLIPSIZE_END);
                  return label;
                },
                .onRowTap = [this](const Expense& expense) { showExpenseDetailDialog(*this, container_, expense); },
                .onRowLongPress = [this](const Expense& expense) { openActions(expense, true); },
                .onRowSecondaryTap = [this](const Expense& expense, TableScreenPoint) { openActions(expense, false); },
                .initialSortColumn = 0,
                .initialSortAscending = false,
                .exportTarget = TableExportTarget{&container_, "gastos", description}});
        table->set_name("expenses-table");
        return table;
      });
  // Without a table there may be no value in expenses_ to read, so the figures are left alone.
  // With one, they are worked out from the same filtered rows the table shows.
  if (table() == nullptr) return;
  const ExpensesKpis kpis = expensesKpis(expenses_.value());
  showKpiTiles(*kpis_, "expenses-kpis",
               {{.title = std::string(l10n->sTotalGastos()), .value = expensesMoney(kpis.total),
                 .icon = IconCodes::moneyOff, .colour = "error", .name = "expenses-kpi-total"},
                {.title = std::string(l10n->sRegistros()), .value = std::to_string(kpis.count),
                 .icon = IconCodes::receipt, .name = "expenses-kpi-count"},
                {.title = std::string(l10n->sPromedio()), .value = expensesMoney(kpis.average), .icon = 0xF462,
                 .name = "expenses-kpi-average"},
                {.title = std::string(l10n->sTopCategoria()), .value = kpis.topCategory, .icon = IconCodes::category,
                 .name = "expenses-kpi-top"}});
}

}  // namespace tarvex
