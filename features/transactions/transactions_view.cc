// SPDX-License-Identifier: MIT
#include "features/transactions/transactions_view.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kpi/kpi_tile.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/record_list_page.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "features/returns/return_dialog.h"
#include "features/transactions/reprint_ticket.h"
#include "features/transactions/transaction_detail_dialog.h"
#include "features/transactions/transactions_filter_bar.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/payment_methods/payment_method_providers.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Shows the recorded sales as a sortable table with filters and summary tiles. Provider
// subscriptions copy pages, summary, methods, currencies and users into members, then call
// render() or renderKpis(), which draw from those members. render() gives the rows to frame_,
// whose callback builds a new table that gets its cells from cell(). Reaching the last rows or
// changing the sort asks the pages notifier for more, and the new rows come back through the pages
// subscription. Tapping a row opens the sale's detail, and row buttons start a return or a
// reprint.
const ComponentCss transactionsViewCss("transactions_view", R"(
.transactions { background-color: @surface; }
.transactions-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.transactions-total { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @primary; }
box.transactions-change { border-radius: 6px; padding: 2px 8px; background-color: alpha(@text_success, 0.12); }
box.transactions-change label { color: @text_success; font-size: 12px; font-weight: 600; }
)");

Gtk::Label* transactionsText(const std::string& text, float xalign = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("transactions-cell");
  label->set_xalign(xalign);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

Gtk::Button* transactionsAction(int icon, const std::string& name, const std::string& tooltip) {
  return flatIconButton(icon, name, tooltip, {.centred = false});
}

// Matches the sale's stored method by id, without checking whether it is active, so sales paid
// with a retired method keep its label. With no match, or before the list has loaded, the chip
// shows the stored text in a muted colour.
Gtk::Widget* transactionPaymentChip(const std::string& stored, const std::vector<PaymentMethodModel>& methods) {
  for (const PaymentMethodModel& method : methods) {
    if (method.id != stored) continue;
    // An icon code of 0 counts as none and falls back to the credit card.
    auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
        .label = method.displayLabel(),
        .foreground = "on_surface",
        .icon = method.iconCode != 0 ? static_cast<int>(method.iconCode) : IconCodes::creditCard});
    // The method's own colour tints the chip; its name stays in the text
    // colour, readable whatever colour the shop chose.
    const std::string hex = kpiHexColour(method.colorValue);
    setOwnColourCss(*chip, "box { background-color: alpha(" + hex + ", 0.15); }");
    return chip;
  }
  return Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = stored, .foreground = "on_surface_variant", .icon = IconCodes::creditCard});
}

}  // namespace

TransactionsView::TransactionsView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  const auto l10n = currentL10n();
  const RecordListPage parts = layOutRecordList(
      *this, RecordListOptions{.name = "transactions",
                               .filters = Gtk::make_managed<TransactionsFilterBar>(container_),
                               .errorTitle = std::string(l10n->sErrorAlCargarTransacciones()),
                               .empty = {.icon = IconCodes::history,
                                         .title = std::string(l10n->sNoHayTransacciones()),
                                         .message = std::string(l10n->sLasVentasRegistradasApareceranAqui())},
                               .withKpis = true,
                               .kpiInset = 0});
  // kpis_ and frame_ have to be set before the subscriptions below, since their callbacks draw
  // into both.
  kpis_ = parts.kpis;
  kpis_->set_name("transactions-kpis-host");
  frame_ = std::make_unique<RecordTableFrame<TransactionItem>>(*parts.faces, *parts.table, FilterLine::retitles);
  subscriptions_ += container_.listen(
      transactionsPagesProvider,
      [this](const TransactionsPagesState& pages) {
        // Only the start of a read: the rows are those shown already.
        const bool sameRows = pages.loadingMore && !pages_.loadingMore && pages_.rows.hasValue();
        // sameRows compares the new state with the old pages_, so it must be worked out before
        // this assignment. Going from idle to loadingMore with rows present skips the redraw;
        // going back to idle draws the longer list. Skipping also spares the table from being
        // rebuilt when nothing in it has changed.
        pages_ = pages;
        if (!sameRows) render();
      },
      {}, true);
  subscriptions_ += followInto(container_, filteredTransactionsSummaryProvider, summary_, [this] { renderKpis(); });
  // The methods affect both the payment chips and the tiles. render() covers the two, as it ends
  // with renderKpis() once there is a table.
  subscriptions_ += followInto(container_, watchPaymentMethodsProvider, methods_, [this] { render(); });
  subscriptions_ += followInto(container_, currenciesStreamProvider, currencies_, [this] { renderKpis(); });
  subscriptions_ += followInto(container_, usersStreamProvider, users_, [this] { renderKpis(); });
  // The new state is ignored here because render() reads the filter from the container itself.
  subscriptions_ += container_.listen(transactionsFilterProvider, [this](const TransactionsFilterState&) { render(); });
  render();
}

// Defined here, where the type that frame_ owns is complete.
TransactionsView::~TransactionsView() = default;

// Builds the widget for one cell. The column numbers must follow the order of
// transactionsColumns(), so moving a column there means changing the cases here. The widgets are
// managed, so the container they are added to owns them.
Gtk::Widget* TransactionsView::cell(const TransactionItem& item, std::size_t column) {
  const auto l10n = currentL10n();
  // An empty list to fall back on until the methods are loaded; the payment chip then shows the
  // stored text.
  static const std::vector<PaymentMethodModel> kNoMethods;
  const std::vector<PaymentMethodModel>& methods = methods_.hasValue() ? methods_.value() : kNoMethods;
  switch (column) {
    case 1: return Gtk::make_managed<CopyableId>(item.sale.id, CopyableId::Shown::distinguishing);
    case 2: {
      auto* total = Gtk::make_managed<CurrencyText>(
          container_, item.sale.total,
          CurrencyText::Options{.prefix = "$", .textClass = std::string("transactions-total"), .xalign = 1});
      total->set_halign(Gtk::ALIGN_END);
      return total;
    }
    case 3:
      return Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = transactionCurrencyCode(item),
                                                               .foreground = "on_secondary_container",
                                                               .background = "secondary_container"});
    case 4: return transactionPaymentChip(item.sale.paymentMethod, methods);
    case 5: return transactionsText(std::to_string(item.itemCount), 1);
    case 6: {
      // Zero or less shows a dash: a change of 0 gives "-", a change of 5 gives the tinted chip.
      if (!(item.sale.change > 0)) return transactionsText("-", 1);
      auto* chip = Gtk::make_managed<Gtk::Box>();
      chip->get_style_context()->add_class("transactions-change");
      chip->add(*Gtk::make_managed<Gtk::Label>(CurrencyFormatter::formatPrice(item.sale.change)));
      chip->set_halign(Gtk::ALIGN_END);
      return chip;
    }
    case 7: return transactionsText(item.user ? item.user->name : std::string("-"));
    case 8: return transactionsText(item.sale.evidence.value_or("-"));
    case 9: {
      auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
      auto* back = transactionsAction(IconCodes::undo, "transactions-return", std::string(l10n->sCrearDevolucion()));
      // The item is copied into the handler, because the reference passed to cell() need not last
      // until the click.
      back->signal_clicked().connect([this, item] { ReturnDialog::show(*this, container_, item); });
      auto* print = transactionsAction(IconCodes::print, "transactions-print", std::string(l10n->sImprimirTicket()));
      // Spawned in the view's scope, not tied to the button, since a redraw can replace the table
      // while the ticket is being printed. Only the sale is copied, as the reprint needs nothing
      // else of the item.
      print->signal_clicked().connect([this, sale = item.sale] { scope_.spawn(reprintSaleTicket(*this, container_, sale)); });
      actions->pack_start(*back, Gtk::PACK_SHRINK);
      actions->pack_start(*print, Gtk::PACK_SHRINK);
      return actions;
    }
    // Column 0, the date, lands here, as would any number without a case.
    default: return transactionsText(formatTurnDateTime(item.sale.createdAt));
  }
}

// Draws the table for the current rows and filter. The rows are passed with their loading or error
// state, so frame_ decides whether the callback that builds a table is needed.
void TransactionsView::render() {
  const auto l10n = currentL10n();
  frame_->render(pages_.rows, transactionsColumns(*l10n),
                 transactionsExportSubtitle(*l10n, container_.read(transactionsFilterProvider), currencies_, users_),
                 [this](const std::vector<TransactionItem>& rows, auto columns, const std::string& description) {
                   auto* table = Gtk::make_managed<SortableDataTable<TransactionItem>>(
                       rows, std::move(columns),
                       SortableDataTableOptions<TransactionItem>{
                           .cellBuilder = [this](const TransactionItem& item,
                                                 std::size_t column) { return cell(item, column); },
                           .onRowTap = [this](const TransactionItem& item) {
                             // The view is given as the opener, not the tapped row. The detail
                             // later opens Edit or Return over its opener, and the view is still
                             // there if a redraw has replaced the table.
                             TransactionDetailDialog::show(*this, container_, item);
                           },
                           .initialSortColumn = 0,
                           .initialSortAscending = false,
                           .exportTarget = TableExportTarget{&container_, "transacciones", description},
                           .onLastRowsShown =
                               [this] { container_.read(transactionsPagesProvider.notifier())->loadMore(); },
                           // Another order than newest first sorts the whole list.
                           .onSortChanged =
                               [this](std::size_t column, bool ascending) {
                                 // Column 0 descending is the table's initial order, so returning
                                 // to it loads nothing. Column 0 ascending or column 2 in either
                                 // direction loads all, because sorting only the pages read so far
                                 // would put wrong rows on top.
                                 if (column != 0 || ascending) {
                                   container_.read(transactionsPagesProvider.notifier())->loadAll();
                                 }
                               },
                           .rowsIncomplete = [this] { return pages_.hasMore; },
                           .readRest = [this] { container_.read(transactionsPagesProvider.notifier())->loadAll(); }});
                   table->set_name("transactions-table");
                   return table;
                 });
  // Without a table the tiles are left as they are; a later summary still redraws them through its
  // own subscription.
  if (frame_->table() != nullptr) renderKpis();
}

// Rebuilds the tiles from nothing each time. The host is cleared first, or every call would add
// another set below the last.
void TransactionsView::renderKpis() {
  clearChildren(*kpis_);
  // Checked before the value, so a failed summary leaves the host empty instead of showing a
  // spinner that never ends.
  if (summary_.hasError()) return;
  if (!summary_.hasValue()) {
    auto* spinner = runningSpinner("transactions-kpis-loading", 32, 80);
    kpis_->pack_start(*spinner, Gtk::PACK_SHRINK);
    kpis_->show_all();
    return;
  }
  static const std::vector<PaymentMethodModel> kNoMethods;
  // Tiles can be made before the methods arrive, from an empty list; the methods subscription
  // redraws them once it is loaded.
  const auto tiles = transactionsKpiTiles(*currentL10n(), summary_.value(),
                                          methods_.hasValue() ? methods_.value() : kNoMethods);
  std::vector<KpiTile::Options> shown;
  for (const TransactionKpiTile& tile : tiles) {
    // A tile for an unknown method takes the theme's outline colour by name. The others give no
    // name and leave only the tile's own colour value.
    shown.push_back(KpiTile::Options{.title = tile.title,
                                     .value = tile.value,
                                     .icon = static_cast<int>(tile.iconCode),
                                     .colour = tile.unknownMethod ? std::optional<std::string>("outline") : std::nullopt,
                                     .argb = tile.colorValue});
  }
  showKpiTiles(*kpis_, "transactions-kpis", std::move(shown));
}

}  // namespace tarvex
