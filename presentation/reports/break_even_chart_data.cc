// SPDX-License-Identifier: MIT
#include "presentation/reports/break_even_chart_data.h"

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/reports/donut_chart_data.h"

namespace tarvex {

// Builds the break-even chart's lines, legend, empty message and closing verdict from one list of
// daily rows. Lines and legend both run revenue, total cost, fixed cost, in matching colours, and
// the tooltip picks its name and value by that same order, so the three must change together. The
// verdict averages the rows by itself and needs no chart built first.
std::optional<std::string> breakEvenEmptyMessage(const std::vector<BreakEvenRow>& rows, const AppLocalizations& l10n) {
  if (rows.empty()) return std::string(l10n.sSinDatosSuficientes());
  // Tested before the number of days, so a single day of zeros is reported as having no data
  // rather than too few days.
  if (std::all_of(rows.begin(), rows.end(), [](const BreakEvenRow& r) { return r.revenue == 0 && r.totalCost == 0; }))
    return std::string(l10n.sNoHayDatos());
  if (rows.size() < 2) return std::string(l10n.sSeNecesitanAlMenos2DiasDeDatos());
  return std::nullopt;
}

LineChartData breakEvenChartData(const std::vector<BreakEvenRow>& rows, double minX, double maxX,
                             const ReportChartColours& colours, const AppLocalizations& l10n) {
  double largest = 0;
  double fixedSum = 0;
  for (const BreakEvenRow& row : rows) {
    // Absolute values let a negative day widen the scale too. Fixed cost takes no part in it.
    largest = std::max({largest, std::fabs(row.revenue), std::fabs(row.totalCost)});
    fixedSum += row.fixedCost;
  }
  const Argb amber = reportAmber(colours.brightness);
  // A largest value of 1000 passes 0, 1150 and 250 here.
  LineChartData data = reportLineChartFrame(minX, maxX, 0, 1.15 * largest, largest / 4, colours);
  std::vector<DateTime> dates;
  ChartLine revenue{.points = {}, .colour = colours.tertiary, .width = 2.5,
                    .fillBelow = withOpacity(colours.tertiary, 0.08)};
  ChartLine total{.points = {}, .colour = colours.error, .width = 2, .fillBelow = std::nullopt};
  ChartLine fixed{.points = {}, .colour = amber, .width = 1.5, .fillBelow = std::nullopt};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The position is the row's index, not its date, so neighbouring rows are one unit apart even
    // when days are missing between them.
    const double x = static_cast<double>(i);
    revenue.points.push_back({x, rows[i].revenue});
    total.points.push_back({x, rows[i].totalCost});
    fixed.points.push_back({x, rows[i].fixedCost});
    dates.push_back(rows[i].date);
  }
  revenue.curved = total.curved = fixed.curved = true;
  fixed.dash = {4, 4};
  // The moves empty the three locals, so points, curve and dash must be set before this. The order
  // here is the line index the tooltip receives.
  data.lines = {std::move(revenue), std::move(total), std::move(fixed)};
  data.bottomLabels = reportDateAxis(std::move(dates), 5);
  const std::string fixedName(l10n.sCostosFijos());
  // Fixed costs of 100, 200 and 300 put the reference line at 200; without rows it sits at 0
  // instead of dividing by zero.
  data.horizontalLines.push_back({.value = rows.empty() ? 0.0 : fixedSum / static_cast<double>(rows.size()),
                                  .colour = withOpacity(amber, 0.5), .width = 1, .dash = {5, 5},
                                  .label = fixedName, .labelColour = amber});
  const std::vector<std::string> names{std::string(l10n.sIngresos()), std::string(l10n.sCostosTotales()), fixedName};
  // Captures copies, so the tooltip stays valid after the caller's rows are gone. Neither index is
  // checked: line must be 0 to 2 and point a row's index.
  data.tooltip = [rows, names](std::size_t line, std::size_t point) {
    const BreakEvenRow& row = rows[point];
    const double value = line == 0 ? row.revenue : line == 1 ? row.totalCost : row.fixedCost;
    return names[line] + "\n$" + CurrencyFormatter::formatPrice(value);
  };
  return data;
}

std::vector<ChartLegendEntry> breakEvenLegend(const ReportChartColours& colours, const AppLocalizations& l10n) {
  return {{colours.tertiary, std::string(l10n.sIngresos())},
          {colours.error, std::string(l10n.sCostosTotales())},
          {reportAmber(colours.brightness), std::string(l10n.sCostosFijos())}};
}

BreakEvenStatus breakEvenStatus(const std::vector<BreakEvenRow>& rows, const AppLocalizations& l10n) {
  double revenue = 0;
  double cost = 0;
  for (const BreakEvenRow& row : rows) {
    revenue += row.revenue;
    cost += row.totalCost;
  }
  // A divisor of 1 for no rows leaves both averages at 0, which then counts as above with a margin
  // of 0.
  const double n = rows.empty() ? 1.0 : static_cast<double>(rows.size());
  revenue /= n;
  cost /= n;
  BreakEvenStatus status;
  status.above = revenue >= cost;
  // Averages of 200 and 150 give 25; 100 and 130 give -30.
  status.margin = revenue > 0 ? (revenue - cost) / revenue * 100.0 : 0.0;
  const std::string margin = CurrencyFormatter::formatPercent(status.margin);
  status.text = status.above ? l10n.sSobreElPuntoDeEquilibrio(margin) : l10n.sBajoElPuntoDeEquilibrio(margin);
  return status;
}

}  // namespace tarvex
