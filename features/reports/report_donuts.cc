// SPDX-License-Identifier: MIT
// The payment methods' and the stock's donuts with their legends.
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/theme/component_css.h"
#include "features/reports/chart_split.h"
#include "features/reports/donut_chart_view.h"
#include "features/reports/report_chart_legends.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_tab_parts.h"
#include "presentation/reports/donut_chart_data.h"
#include "presentation/reports/report_chart_data.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Builds two donut charts beside their legends from figures handed in by the caller. Each
// constructor passes its figure to figureOr, whose builder checks for an empty message first, then
// derives the chart data and puts the donut and a column of legend lines into a ChartSplit. The
// legend takes its colours, values and total from the same DonutChart that is drawn, so the two
// agree. Nothing here subscribes to a provider: a widget shows the values it was constructed with,
// and a newer value needs a new widget. The constant is the height of the placeholder states, not
// of the finished chart.
constexpr int kDonutStateHeight = 200;

const ComponentCss reportDonutsCss("report_donuts", R"(
box.inventory-donut-total { background-color: alpha(@primary_container, 0.3); border-radius: 8px; padding: 8px 12px; }
.inventory-donut-total-label { font-size: 10px; color: @on_surface_variant; }
.inventory-donut-total-value { font-size: 14px; font-weight: 700; color: @primary; }
)");

// The widget name is set here because DonutLegendItem is not given the slice's key. The total has
// to be that of the whole chart, since the item works out its share from value and total.
Gtk::Widget* legendLine(ProviderContainer& container, const DonutSlice& slice, double total) {
  auto* item = Gtk::make_managed<DonutLegendItem>(container, slice.colour, slice.label, slice.value, total);
  item->set_name("donut-legend-" + slice.key);
  return item;
}

}  // namespace

// Needs two figures and nests them: sales is resolved first, and methods is looked at only once
// there are sales to draw. A report with nothing to show therefore gives its empty message even
// while the methods are loading or have failed. Both levels share one error text and one
// placeholder height.
PaymentMethodDonut::PaymentMethodDonut(ProviderContainer& container, const AsyncValue<SalesReport>& sales,
                                       const AsyncValue<std::vector<PaymentMethodModel>>& methods)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("payment-method-donut");
  const auto l10n = currentL10n();
  const std::string errorText(l10n->sErrorAlCargarDatos());
  pack_start(
      *figureOr(sales, errorText, kDonutStateHeight,
                [&](const SalesReport& report) -> Gtk::Widget* {
                  if (auto empty = paymentMethodDonutEmptyMessage(report.byMethod, *l10n))
                    return reportChartMessage(*empty, kDonutStateHeight);
                  return figureOr(methods, errorText, kDonutStateHeight,
                                  [&](const std::vector<PaymentMethodModel>& list) -> Gtk::Widget* {
                                    const DonutChart chart = paymentMethodDonutData(
                                        report.byMethod, list, categoricalPalette(installedBrightness()));
                                    auto* legend = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
                                    legend->set_name("payment-method-legend");
                                    for (const DonutSlice& slice : chart.slices)
                                      legend->pack_start(*legendLine(container, slice, chart.total), Gtk::PACK_SHRINK);
                                    // Allows 60 per legend line with a floor of 240: three slices
                                    // give 180 and are raised to 240, five give 300. The cast
                                    // gives std::max two arguments of the same type.
                                    const int rowHeight = std::max(240, 60 * static_cast<int>(chart.slices.size()));
                                    return Gtk::make_managed<ChartSplit>(*Gtk::make_managed<DonutChartView>(chart),
                                                                         *legend, rowHeight);
                                  });
                }),
      Gtk::PACK_SHRINK);
}

// Follows the same steps as the payment donut with a single figure, and closes the legend with a
// tinted box holding the sum.
InventoryDonut::InventoryDonut(ProviderContainer& container, const AsyncValue<InventoryValuation>& valuation)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("inventory-donut");
  const auto l10n = currentL10n();
  pack_start(*figureOr(valuation, std::string(l10n->sErrorAlCargarInventario()), kDonutStateHeight,
                       [&](const InventoryValuation& value) -> Gtk::Widget* {
                         if (auto empty = inventoryDonutEmptyMessage(value, *l10n))
                           return reportChartMessage(*empty, kDonutStateHeight);
                         // Read once and used for both the primary colour and the chart data, so
                         // the slices cannot mix colours of two brightnesses.
                         const ThemeBrightness brightness = installedBrightness();
                         const DonutChart chart =
                             inventoryDonutData(value, themeColour("primary", brightness), brightness, *l10n);
                         auto* legend = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
                         for (const DonutSlice& slice : chart.slices)
                           legend->pack_start(*legendLine(container, slice, chart.total), Gtk::PACK_SHRINK);
                         auto* total = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
                         total->set_name("inventory-donut-total");
                         total->get_style_context()->add_class("inventory-donut-total");
                         total->pack_start(*reportLabel(std::string(l10n->sTotal()), "inventory-donut-total-label"),
                                           Gtk::PACK_SHRINK);
                         // Shows chart.total, the same number the legend lines divide by, rather
                         // than adding up the valuation again.
                         Gtk::Widget* sum = reportMoneyText(container, chart.total, "inventory-donut-total-value");
                         sum->set_name("inventory-donut-total-value");
                         total->pack_start(*sum, Gtk::PACK_SHRINK);
                         legend->pack_start(*total, Gtk::PACK_SHRINK);
                         // The height is fixed at 220, as the legend does not grow with the data
                         // in the way the payment methods' does.
                         return Gtk::make_managed<ChartSplit>(*Gtk::make_managed<DonutChartView>(chart), *legend, 220);
                       }),
             Gtk::PACK_SHRINK);
}

}  // namespace tarvex
