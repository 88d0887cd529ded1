// SPDX-License-Identifier: MIT
#pragma once
// What the break-even chart draws: revenue against the total and the fixed
// cost of each day, the average fixed cost as a reference line, and whether
// the period's average revenue covers its average cost.
#include <optional>
#include <string>
#include <vector>

#include "presentation/chart/line_chart_data.h"
#include "presentation/reports/report_chart_data.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

class AppLocalizations;

/// "Sin datos suficientes" without rows, "No hay datos" when no day has
/// revenue or cost, "Se necesitan al menos 2 días de datos" for one day.
std::optional<std::string> breakEvenEmptyMessage(const std::vector<BreakEvenRow>& rows, const AppLocalizations& l10n);
/// From 0 to 1.15 times the largest revenue or total cost.
LineChartData breakEvenChartData(const std::vector<BreakEvenRow>& rows, double minX, double maxX,
                             const ReportChartColours& colours, const AppLocalizations& l10n);
std::vector<ChartLegendEntry> breakEvenLegend(const ReportChartColours& colours, const AppLocalizations& l10n);

struct BreakEvenStatus {
  bool above = true;  ///< the average daily revenue covers the average daily cost
  double margin = 0;  ///< (revenue - cost) / revenue × 100, 0 without revenue
  std::string text{};
  bool operator==(const BreakEvenStatus&) const = default;
};
BreakEvenStatus breakEvenStatus(const std::vector<BreakEvenRow>& rows, const AppLocalizations& l10n);

}  // namespace tarvex
