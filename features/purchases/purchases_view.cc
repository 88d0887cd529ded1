// SPDX-License-Identifier: MIT
#include "features/purchases/purchases_view.h"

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
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/theme/component_css.h"
#include "features/purchases/purchase_actions.h"
#include "features/purchases/purchase_detail_dialog.h"
#include "features/purchases/purchase_dialog.h"
#include "features/common/filters/record_filter_bar.h"
#include "features/common/table/record_row_actions.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Shows the recorded purchases as a filterable, sortable table and opens the dialogs that create,
// show, correct or delete one. Edits in the filter bar go to the shared filter provider and come
// back through a subscription, so the bar mirrors that state instead of keeping its own. Users and
// filtered purchases arrive through separate subscriptions, and each is stored in members from
// which render() draws. The constructor has to build the bar, then the page, then the table frame
// before it subscribes, because the callbacks use all three.
const ComponentCss purchasesViewCss("purchases_view", R"(
.purchases { background-color: @surface; }
.purchases-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.purchases-total { color: @error; font-weight: 700; }
)");

}  // namespace

PurchasesView::PurchasesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  // The filter callbacks capture this pointer by value and not the view, so they depend only on
  // the container.
  ProviderContainer* owner = &container_;
  const PurchasesFilterState filter = container_.read(purchasesFilterProvider);
  // The filter bar uses an empty id for no particular user, which the provider expects as nullopt.
  // showFilter() makes the opposite conversion.
  auto chooseUser = [owner](std::string id) {
    owner->read(purchasesFilterProvider.notifier())->setUser(id.empty() ? std::nullopt : std::optional(id));
  };
  // The user choice starts without a list and without an error; the users subscription replaces
  // it, at position 0, when the stream reports.
  filters_ = Gtk::make_managed<RecordFilterBar>(
      RecordFilterBar::Options{
          .prefix = "purchases",
          .searchHint = std::string(l10n->sNotasOId()),
          .onRange = [owner](ReportDateRange range) {
            owner->read(purchasesFilterProvider.notifier())->setRange(range.start, range.end);
          },
          .onSearch = [owner](std::string text) {
            owner->read(purchasesFilterProvider.notifier())->setSearchQuery(std::move(text));
          },
          .onClearAll = [owner] { owner->read(purchasesFilterProvider.notifier())->clearAll(); }},
      std::vector<RecordFilterChoice>{userFilterChoice("purchases-user", std::nullopt, false, chooseUser)},
      RecordFilterShown{});
  // frame_ is not set yet, so this fills in the bar and skips the redraw.
  showFilter(filter);

  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "purchases",
                               .filters = filters_,
                               .errorTitle = std::string(l10n->sErrorAlCargarCompras()),
                               .empty = {.icon = IconCodes::shoppingCart,
                                         .title = std::string(l10n->sNoHayComprasRegistradas()),
                                         .message = std::string(l10n->sCreaTuPrimeraCompraParaRegistrarIngresosDe())},
                               .createIcon = IconCodes::add,
                               .createLabel = std::string(l10n->sNuevaCompra()),
                               .createName = "purchases_create",
                               .onCreate = [this] { showPurchaseDialog(*this, container_); }});
  frame_ = std::make_unique<RecordTableFrame<Purchase>>(*parts.faces, *parts.table);

  subscriptions_ += container_.listen(purchasesFilterProvider,
                                      [this](const PurchasesFilterState& next) { showFilter(next); });
  // users_ is empty both while loading and after an error, so usersFailed_ is kept beside it to
  // tell the two apart. The same chooseUser goes into each rebuilt choice, so selecting keeps
  // working after an update.
  subscriptions_ += container_.listen(
      usersStreamProvider,
      [this, chooseUser](const AsyncValue<std::vector<User>>& users) {
        usersFailed_ = users.hasError();
        users_ = users.hasValue() ? std::optional(users.value()) : std::nullopt;
        filters_->setChoice(0, userFilterChoice("purchases-user", users_, usersFailed_, chooseUser));
        renderUsers();
      },
      {}, true);
  // Calls render() directly, without the table() check used by showFilter() and renderUsers(),
  // because the arrival of purchases is what leads to the first table.
  subscriptions_ += followInto(container_, filteredPurchasesProvider, purchases_, [this] { render(); });
}

// The destructor body runs before the members are destroyed, so liveness ends while they are still
// intact and callbacks wrapped in whileAlive() stop reaching the view.
PurchasesView::~PurchasesView() { WidgetLiveness(*this).end(); }

// chosenIds follows the order of the bar's choices, here the user alone: no user gives {""}, user
// "u7" gives {"u7"}. The table is redrawn too, because its description is made from the filter.
void PurchasesView::showFilter(const PurchasesFilterState& filter) {
  filters_->show(RecordFilterShown{.range = ReportDateRange{filter.startDate, filter.endDate},
                                   .searchQuery = filter.searchQuery,
                                   .chosenIds = {filter.userId.value_or("")},
                                   .activeCount = activePurchaseFilters(filter)});
  if (table() != nullptr) render();
}

// Read again each time the actions open, so a change of role takes effect at the next opening.
// With nobody signed in the answer is false.
bool PurchasesView::administrator() const {
  const std::optional<UserViewModel> user = container_.read(authProvider);
  return user && user->role == UserRole::admin;
}

// User names are part of the columns, so a table already shown has to be redrawn. Before the first
// one there is nothing to do, since render() will read users_ itself.
void PurchasesView::renderUsers() {
  if (table() != nullptr) render();
}

// Copies the id because the action is chosen later, when the referenced purchase may have been
// replaced by newer data. A long press asks for the sheet and a secondary click for the menu, both
// with the same actions.
void PurchasesView::openActions(const Purchase& purchase, bool sheet) {
  const std::string id = purchase.id;
  RecordRowActions actions{
      .view = whileAlive(*this, [this, id] { showPurchaseDetailDialog(*this, container_, id); }),
      .edit = whileAlive(*this, [this, id] { scope_.spawn(openPurchaseCorrection(*this, container_, id)); }),
      .remove = whileAlive(*this, [this, id] { confirmDeletePurchase(*this, container_, id); }),
      .administrator = administrator()};
  if (sheet) showRecordActionSheet(*this, std::move(actions));
  else showRecordActionMenu(*this, std::move(actions));
}

// Null means that no table has been drawn yet; callers use it to decide whether a redraw makes
// sense.
SortableDataTable<Purchase>* PurchasesView::table() const { return frame_ ? frame_->table() : nullptr; }

// Needs frame_ to be set. With users unknown, the columns get an empty name map while the
// description gets nullopt, so it can tell unknown names from an empty list.
void PurchasesView::render() {
  const auto l10n = currentL10n();
  const UserNames names = users_ ? userNamesOf(*users_) : UserNames{};
  const std::string description =
      purchasesFilterDescription(*l10n, container_.read(purchasesFilterProvider),
                                 users_ ? std::optional(names) : std::nullopt);
  frame_->render(purchases_, purchasesColumns(*l10n, names), description,
                 [this](const std::vector<Purchase>& purchases, std::vector<SortableColumn<Purchase>> columns,
                        const std::string& description) { return buildTable(purchases, std::move(columns), description); });
}

SortableDataTable<Purchase>* PurchasesView::buildTable(const std::vector<Purchase>& purchases,
                                                       std::vector<SortableColumn<Purchase>> columns,
                                                       const std::string& description) {
  // The copy must be made before columns is moved into the table on the next statement; otherwise
  // the cell builder would index an empty vector. It is shared because the builder runs long after
  // this method returns.
  auto shared = std::make_shared<std::vector<SortableColumn<Purchase>>>(columns);
  auto* table = Gtk::make_managed<SortableDataTable<Purchase>>(
      purchases, std::move(columns),
      SortableDataTableOptions<Purchase>{
          .cellBuilder = [this, shared](const Purchase& purchase, std::size_t column) -> Gtk::Widget* {
            // Positions 1 and 3 are drawn as a copyable id and as a currency amount, while the
            // others show their column's text. Reordering the columns in purchasesColumns() means
            // changing these numbers as well.
            if (column == 1) return Gtk::make_managed<CopyableId>(purchase.id);
            if (column == 3) {
              auto* total = Gtk::make_managed<CurrencyText>(
                  container_, purchase.total,
                  CurrencyText::Options{.prefix = "$", .textClass = std::string("label-large"), .xalign = 1});
              total->get_style_context()->add_class("purchases-total");
              total->set_halign(Gtk::ALIGN_END);
              return total;
            }
            const SortableColumn<Purchase>& shown = (*shared)[column];
            auto* label = Gtk::make_managed<Gtk::Label>(shown.displayValue(purchase));
            label->get_style_context()->add_class("purchases-cell");
            label->set_xalign(0);
            label->set_ellipsize(Pango::ELLIPSIZE_END);
            return label;
          },
          .onRowTap = [this](const Purchase& purchase) { showPurchaseDetailDialog(*this, container_, purchase.id); },
          .onRowLongPress = [this](const Purchase& purchase) { openActions(purchase, true); },
          .onRowSecondaryTap = [this](const Purchase& purchase, TableScreenPoint) { openActions(purchase, false); },
          .initialSortColumn = 0,
          .initialSortAscending = false,
          .exportTarget = TableExportTarget{&container_, "compras", description}});
  table->set_name("purchases-table");
  return table;
}

}  // namespace tarvex
