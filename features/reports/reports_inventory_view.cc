// SPDX-License-Identifier: MIT
#include "core/l10n/app_localizations.h"
#include "features/reports/inventory_stock_table.h"
#include "features/reports/report_cards.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/reports_figure_views.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_provider.h"

namespace tarvex {

// Fills the inventory tab with value tiles, the searchable stock table, a donut of the valuation
// and the products without sales. The constructor ties two providers to members, and render()
// builds the column once the valuation is ready. Most widgets are made afresh at each redraw, but
// the stock table is created once, kept by the tab and packed again each time.
ReportsInventoryView::ReportsInventoryView(ProviderContainer& container)
    : ReportFigureTab(container, "reports-inventory") {
  follow(inventoryValuationProvider, inventory_);
  follow(deadStockProvider, deadStock_);
}

ReportsInventoryView::~ReportsInventoryView() {
  // Members are destroyed after this body runs, so the table is taken out of its container first
  // and the column is not left holding a deleted child. The pointer is null if the valuation was
  // never ready, and the parent is null if the table is not packed at the moment.
  if (stockTable_ != nullptr)
    if (Gtk::Container* parent = stockTable_->get_parent()) parent->remove(*stockTable_);
}

void ReportsInventoryView::render(Gtk::Box& column) {
  const auto l10n = currentL10n();
  // Returning here leaves an existing stock table unpacked but alive, with its search text and
  // sort order kept for the next redraw.
  if (!figuresReady(column, {statusOf(inventory_, std::string(l10n->sErrorEnValuacionDeInventario()))})) return;
  const InventoryValuation& value = inventory_.value();
  column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon("inventory_2"),
                                                            std::string(l10n->sValorDeTuInventario()),
                                                            std::string(l10n->sCuantoDineroTienesEnProductosEIngredientes())),
                    Gtk::PACK_SHRINK);
  // The total is read from the valuation and not added up here, so the three tiles agree only as
  // far as the provider keeps them in step.
  column.pack_start(*kpiRow(container_, {{.title = std::string(l10n->sProductos()),
                                          .value = reportMoney(value.productsValue),
                                          .icon = reportIcon("inventory_2"), .name = "inventory-products"},
                                         {.title = std::string(l10n->productIngredients()),
                                          .value = reportMoney(value.ingredientsValue),
                                          .icon = reportIcon("restaurant"), .name = "inventory-ingredients"},
                                         {.title = std::string(l10n->sValorTotal()), .value = reportMoney(value.totalValue),
                                          .icon = reportIcon("warehouse"), .name = "inventory-total"}}),
                    Gtk::PACK_SHRINK);
  // One table for the tab's life: the figures redraw the column on every
  // stock change, and the search field must keep its focus and the table its sort.
  if (stockTable_ == nullptr) stockTable_ = std::make_unique<InventoryStockTable>(container_);
  // GTK refuses to pack a widget that already has a parent, so the table must have left the old
  // column before a redraw gets here. The pointer is dereferenced without giving up ownership.
  column.pack_start(*stockTable_, Gtk::PACK_SHRINK);
  // The donut takes the AsyncValue and not `value`, although the valuation is known to be loaded
  // at this point.
  column.pack_start(*Gtk::make_managed<ReportChartCard>(
                        std::string(l10n->sComposicionDelInventario()), reportIcon("pie_chart"),
                        std::string(l10n->sMuestraComoSeReparteElValorDeTu()),
                        *Gtk::make_managed<InventoryDonut>(container_, inventory_)),
                    Gtk::PACK_SHRINK);
  column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon("warning_amber"),
                                                            std::string(l10n->sProductosSinVentas()),
                                                            std::string(l10n->sInventarioQueNoSeHaMovidoEnEl())),
                    Gtk::PACK_SHRINK);
  // Dead stock is not in the check at the top, so the list is built from `deadStock_` in whatever
  // state it is in.
  column.pack_start(*deadStockList(deadStock_), Gtk::PACK_SHRINK);
}

}  // namespace tarvex
