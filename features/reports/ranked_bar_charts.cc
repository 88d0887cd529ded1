// SPDX-License-Identifier: MIT
// Sales per seller and expenses per category as rows of bars.
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "features/common/theme/component_css.h"
#include "features/reports/chart_bars.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_tab_parts.h"
#include "presentation/reports/bar_chart_data.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Two chart widgets are built whole inside their constructors from the async value they are
// handed; the constructors listen for no later value. Each gives figureOr an error text, the
// height 80 and a lambda that turns loaded data into a widget. That lambda first asks whether a
// message should stand in for the chart, and only then computes bars. Both charts lay their bars
// out through barRows, which takes fractions and trailing texts as already worked out by
// sellerBars or expenseBars. The classes styled here are attached by string, so a rename has to be
// made in both places.
const ComponentCss rankedBarChartsCss("ranked_bar_charts", R"(
.ranked-bar-value { font-size: 12px; font-weight: 600; color: @on_surface; }
.ranked-bar-trailing { font-size: 10px; color: @on_surface_variant; }
separator.expenses-divider { background-color: alpha(@outline_variant, 0.3); min-height: 1px; }
.expenses-total-label { font-size: 13px; font-weight: 700; color: @on_surface; }
.expenses-total-value { font-size: 15px; font-weight: 700; color: @error; }
)");

// Rows appear in the order given, with no sorting or scaling here, and no rows give an empty box.
// The box is managed, so the caller must pack it into a container, which then owns it.
Gtk::Box* barRows(ProviderContainer& container, const std::vector<BarRowValue>& rows, Argb colour) {
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  for (const BarRowValue& row : rows) {
    auto* trailing = reportLabel(row.trailing, "ranked-bar-trailing");
    trailing->set_xalign(1);
    list->pack_start(*Gtk::make_managed<ChartBarRow>(row.label, row.fraction, colour,
                                                     *reportMoneyText(container, row.value, "ranked-bar-value", 1),
                                                     trailing),
                     Gtk::PACK_SHRINK);
  }
  return list;
}

}  // namespace

SalesByTurnChart::SalesByTurnChart(ProviderContainer& container, const AsyncValue<std::vector<SalesUserTotal>>& rows)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("sales-by-turn-chart");
  const auto l10n = currentL10n();
  // The lambda captures l10n and container by reference. That holds because figureOr has to call
  // it before returning the widget that is packed here; it must not be stored for later.
  pack_start(*figureOr(rows, std::string(l10n->sErrorAlCargarVentasPorTurno()), 80,
                       [&](const std::vector<SalesUserTotal>& data) -> Gtk::Widget* {
                         if (auto empty = sellersEmptyMessage(data, *l10n)) return reportChartMessage(*empty, 80);
                         // The bar colour is fixed as an Argb value when the chart is built, while
                         // the @ colours in the stylesheet are resolved by GTK. The declared
                         // Gtk::Widget* return type lets this Box and the message above leave the
                         // same lambda.
                         return barRows(container, sellerBars(data, *l10n),
                                        themeColour("primary", installedBrightness()));
                       }),
             Gtk::PACK_SHRINK);
}

ExpensesByCategoryChart::ExpensesByCategoryChart(ProviderContainer& container,
                                                 const AsyncValue<std::vector<ExpenseCategoryTotal>>& rows)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("expenses-by-category-chart");
  const auto l10n = currentL10n();
  pack_start(*figureOr(rows, std::string(l10n->sErrorAlCargarGastos()), 80,
                       [&](const std::vector<ExpenseCategoryTotal>& data) -> Gtk::Widget* {
                         if (auto empty = expensesEmptyMessage(data, *l10n)) return reportChartMessage(*empty, 80);
                         // Rows and total come from one call on the same data, so the sum below
                         // the divider belongs to the bars above it.
                         const ExpenseBars bars = expenseBars(data);
                         auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
                         body->pack_start(*barRows(container, bars.rows, themeColour("error", installedBrightness())),
                                          Gtk::PACK_SHRINK);
                         auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
                         // The stylesheet selects separator.expenses-divider, so the class has
                         // effect only on a Gtk::Separator, not on a plain box.
                         divider->get_style_context()->add_class("expenses-divider");
                         divider->set_margin_top(4);
                         body->pack_start(*divider, Gtk::PACK_SHRINK);
                         auto* total = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
                         total->set_name("expenses-total");
                         total->set_margin_top(6);
                         // The caption takes all the spare width, which pushes the sum to the
                         // right edge.
                         total->pack_start(*reportLabel(std::string(l10n->sTotalGastos2()), "expenses-total-label"),
                                           Gtk::PACK_EXPAND_WIDGET);
                         Gtk::Widget* sum = reportMoneyText(container, bars.total, "expenses-total-value", 1);
                         // This is the widget name, separate from the CSS class of the same
                         // spelling passed above; changing one does not change the other.
                         sum->set_name("expenses-total-value");
                         total->pack_end(*sum, Gtk::PACK_SHRINK);
                         body->pack_start(*total, Gtk::PACK_SHRINK);
                         return body;
                       }),
             Gtk::PACK_SHRINK);
}

}  // namespace tarvex
