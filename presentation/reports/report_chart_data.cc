// SPDX-License-Identifier: MIT
#include "presentation/reports/report_chart_data.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "core/l10n/app_localizations.h"
#include "core/values/decimal_digits.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/formatting/currency_formatter.h"

namespace tarvex {
namespace {

// Turns daily report rows into line chart data, with the matching legends, colour rules and
// messages for data that cannot be drawn. A chart builder scans its rows for the largest value,
// gets its scales from reportLineChartFrame, then adds date labels, lines and a tooltip that holds
// its own copy of the rows. The empty-message functions are separate checks that the builders do
// not call. For a projection, projectionChartPoints extends the observed days into the kind of
// list that projectionChart and projectionTrend read. The month-day patterns are the shared state,
// cached per locale behind a mutex.
constexpr std::int64_t kDayMicros = 86'400'000'000LL;

// Expects the hue in degrees from 0 up to 360 and the other two from 0 to 1. c is the spread
// between the strongest and weakest channel, x the middle channel and m the lift added to all
// three. Hue 30 at 0.52 and 0.38 gives c = 0.3952, x = 0.1976 and m = 0.1824, so 147, 97, 47.
Argb hslColour(double hue, double saturation, double lightness) {
  const double c = (1 - std::fabs(2 * lightness - 1)) * saturation;
  const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
  const double m = lightness - c / 2;
  double r = 0, g = 0, b = 0;
  if (hue < 60) { r = c; g = x; }
  else if (hue < 120) { r = x; g = c; }
  else if (hue < 180) { g = c; b = x; }
  else if (hue < 240) { g = x; b = c; }
  else if (hue < 300) { r = x; b = c; }
  else { r = c; b = x; }
  const auto channel = [m](double v) { return static_cast<int>(std::round((v + m) * 255.0)); };
  return argbOf(255, channel(r), channel(g), channel(b));
}

// Undoes the sRGB gamma of a 0 to 255 channel, since luminance weights apply to linear light.
// Channels up to 10 take the straight segment, 11 and above the power curve.
double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Argb withAlpha(Argb colour, double opacity) { return withOpacity(colour, opacity); }

// The locale's pattern of the "Md" skeleton, looked up once per locale.
std::string monthDayPattern(std::string_view localeName) {
  // Guards the map below; it is held through the lookup and the insert, and the pattern is
  // returned as a copy, so no caller touches the map unlocked.
  static std::mutex guard;
  // std::less<> lets find take the string_view without building a string first.
  static std::map<std::string, std::string, std::less<>> patterns;
  const std::lock_guard<std::mutex> lock(guard);
  if (auto found = patterns.find(localeName); found != patterns.end()) return found->second;
  // Stands when ICU fails at either step. It is cached like a real answer, so a failed locale is
  // not tried again.
  std::string pattern = "d/M";
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icu::Locale(std::string(localeName).c_str()), status));
  if (U_SUCCESS(status)) {
    const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString("Md"), status);
    if (U_SUCCESS(status)) {
      pattern.clear();
      best.toUTF8String(pattern);
    }
  }
  patterns.emplace(std::string(localeName), pattern);
  return pattern;
}

// A stable text hash (FNV-1a): the same key keeps its colour on every run.
std::uint32_t stableHash(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  // Reading bytes as unsigned keeps the hash equal on platforms where char is signed; the product
  // wraps modulo 2^32 by definition.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::string moneyLabel(double value) { return "$" + CurrencyFormatter::formatPrice(value); }

// A chart whose values are all 0 yields an interval of 0; 1 replaces it so the label step stays
// positive.
ChartAxisLabels moneyAxis(double interval) { return {moneyLabel, interval > 0 ? interval : 1, 72, true}; }

// Works for any row type with a `date` member; the label index is the row's position in `rows`.
template <class Row>
ChartAxisLabels dateAxis(const std::vector<Row>& rows, int parts) {
  std::vector<DateTime> dates;
  for (const Row& row : rows) dates.push_back(row.date);
  return reportDateAxis(std::move(dates), parts);
}

}  // namespace

// Leaves the bottom labels, the lines and the tooltip for the caller to fill in.
LineChartData reportLineChartFrame(double minX, double maxX, double minY, double maxY, double yInterval,
                                   const ReportChartColours& colours) {
  LineChartData data;
  data.minX = minX;
  data.maxX = maxX;
  data.minY = minY;
  data.maxY = maxY;
  data.leftLabels = moneyAxis(yInterval);
  data.horizontalGrid = true;
  data.verticalGrid = false;
  data.gridColour = withAlpha(colours.outlineVariant, 0.3);
  data.gridWidth = 0.5;
  data.topReserved = 6;  // the top label's upper half
  return data;
}

ChartAxisLabels reportDateAxis(std::vector<DateTime> dates, int parts) {
  // Must come before the capture below, which moves `dates` away and would leave a size of 0 to
  // count.
  const double step = bottomLabelStep(dates.size(), parts);
  // The label function owns the dates, and the locale is read once here, not at each label.
  return {[dates = std::move(dates), locale = currentL10n()->localeName()](double v) {
            // Rounds to the nearest row, so 1.6 names row 2; a position outside the rows gets an
            // empty label.
            const long i = std::lround(v);
            return i < 0 || i >= static_cast<long>(dates.size()) ? std::string() : formatChartDate(dates[i], locale);
          },
          step, 22, true};
}

namespace {

std::string twoDecimals(double value) {
  // NaN and the infinities have no decimal digits to round, so they take their own text.
  if (!std::isfinite(value)) return nonFiniteText(value);
  return rounded(decimalDigits(value), 2, DecimalRounding::halfAwayFromZero).plain();
}

}  // namespace

// The light theme gets darker, stronger colours and the dark theme paler ones, so the hues stand
// out on either background. paymentMethodColour picks by index, so reordering or resizing this
// list changes the colours of keys without a method.
std::vector<Argb> categoricalPalette(ThemeBrightness brightness) {
  const bool light = brightness == ThemeBrightness::light;
  std::vector<Argb> palette;
  for (double hue : {145.0, 215.0, 275.0, 30.0, 175.0, 335.0})
    palette.push_back(hslColour(hue, light ? 0.52 : 0.40, light ? 0.38 : 0.68));
  return palette;
}

Argb onColorFor(Argb colour) {
  // The weights add up to 1, so white comes to 1 and black to 0; alpha plays no part. An amber of
  // 255, 193, 7 comes to about 0.59 and takes the dark text.
  const double luminance =
      0.2126 * linear(redOf(colour)) + 0.7152 * linear(greenOf(colour)) + 0.0722 * linear(blueOf(colour));
  return luminance > 0.55 ? 0xDD000000 : 0xFFFFFFFF;
}

Argb paymentMethodColour(const std::string& key, const std::vector<PaymentMethodColour>& methods,
                         const std::vector<Argb>& palette) {
  // With a repeated id the first method wins.
  for (const PaymentMethodColour& method : methods)
    if (method.id == key) return method.colour;
  // The palette must not be empty, as the remainder by 0 is undefined. Two keys may land on the
  // same colour.
  return palette[stableHash(key) % palette.size()];
}

// Walks the locale's pattern run by run: M or L becomes the month number, d the day, and other
// characters are copied. For 5 January "d/M" gives "5/1" and "dd/MM" gives "05/01".
std::string formatChartDate(DateTime date, std::string_view localeName) {
  const CalendarDay day = calendarDayOf(date);
  const std::string pattern = monthDayPattern(localeName);
  std::string text;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    // Quoted text is literal, so the d in 'de' is not taken for a day. Without a closing quote the
    // rest of the pattern is copied.
    if (c == '\'') {
      const std::size_t end = pattern.find('\'', i + 1);
      text += pattern.substr(i + 1, (end == std::string::npos ? pattern.size() : end) - i - 1);
      i = end == std::string::npos ? pattern.size() : end + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == 'M' || c == 'L' || c == 'd') {
      const std::string number = std::to_string(c == 'd' ? day.day : day.month);
      text += (run >= 2 && number.size() < 2 ? "0" : "") + number;
    } else {
      // Separators beyond ASCII pass through whole, because no byte of a multi-byte UTF-8
      // character equals an ASCII letter or quote.
      text += pattern.substr(i, run);
    }
    i += run;
  }
  return text;
}

std::string formatChartDate(DateTime date) { return formatChartDate(date, currentL10n()->localeName()); }

double bottomLabelStep(std::size_t pointCount, int parts) {
  // The cast keeps the fraction that ceil needs: 31 points in 5 parts give 6.2, so a label every
  // 7. No points give 1. `parts` must be positive; the callers here pass 5 or 6.
  return std::max(1.0, std::ceil(static_cast<double>(pointCount) / parts));
}

std::optional<std::string> salesTrendEmptyMessage(const std::vector<SalesDayTotal>& rows, const AppLocalizations& l10n) {
  // Comes first because all_of is true for an empty list, which would otherwise be reported as a
  // range without sales.
  if (rows.empty()) return std::string(l10n.sSinDatosEnElRangoSeleccionado());
  // Tested before the row count, so a single day with a total of 0 says there were no sales, not
  // that more days are needed.
  if (std::all_of(rows.begin(), rows.end(), [](const SalesDayTotal& r) { return r.total == 0; }))
    return std::string(l10n.sNoHayVentasEnElRango());
  if (rows.size() < 2) return std::string(l10n.sSeNecesitanAlMenos2DiasDeDatos());
  return std::nullopt;
}

LineChartData salesTrendChart(const std::vector<SalesDayTotal>& rows, double minX, double maxX,
                              const ReportChartColours& colours) {
  double largest = 0;
  for (const SalesDayTotal& row : rows) largest = std::max(largest, row.total);
  // Leaves 15 % of headroom above the highest point: a largest total of 200 gives a top of 230 and
  // labels every 50.
  LineChartData data = reportLineChartFrame(minX, maxX, 0, largest * 1.15, largest / 4, colours);
  data.bottomLabels = dateAxis(rows, 5);
  ChartLine line{.points = {}, .colour = colours.primary, .width = 2.5, .fillBelow = withAlpha(colours.primary, 0.12)};
  line.curved = true;
  for (std::size_t i = 0; i < rows.size(); ++i) line.points.push_back({static_cast<double>(i), rows[i].total});
  data.lines.push_back(std::move(line));
  // The line has one point per row in the same order, so the point index is the row index. `rows`
  // is captured by value because the tooltip outlives this call.
  data.tooltip = [rows](std::size_t, std::size_t point) {
    return formatChartDate(rows[point].date) + "\n" + moneyLabel(rows[point].total);
  };
  return data;
}

std::optional<std::string> profitTrendEmptyMessage(const std::vector<ProfitDayTotal>& rows,
                                                   const AppLocalizations& l10n) {
  if (rows.empty()) return std::string(l10n.sSinDatosEnElRangoSeleccionado());
  // A day counts as data when one of the three figures is not 0, so days with costs but no revenue
  // still get a chart.
  if (std::all_of(rows.begin(), rows.end(),
                  [](const ProfitDayTotal& r) { return r.revenue == 0 && r.cost == 0 && r.profit == 0; }))
    return std::string(l10n.sNoHayDatosDeGanancias());
  if (rows.size() < 2) return std::string(l10n.sSeNecesitanAlMenos2DiasDeDatos());
  return std::nullopt;
}

LineChartData profitTrendChart(const std::vector<ProfitDayTotal>& rows, double minX, double maxX,
                               const ReportChartColours& colours, const AppLocalizations& l10n) {
  double largest = 0;
  for (const ProfitDayTotal& row : rows)
    largest = std::max({largest, std::fabs(row.revenue), std::fabs(row.cost), std::fabs(row.profit)});
  // The range reaches below 0 to make room for losses: a largest value of 300 gives -330 to 345
  // with labels every 100.
  LineChartData data = reportLineChartFrame(minX, maxX, -1.1 * largest, 1.15 * largest, largest / 3, colours);
  data.bottomLabels = dateAxis(rows, 5);
  ChartLine revenue{.points = {}, .colour = colours.tertiary, .width = 2, .fillBelow = std::nullopt};
  ChartLine cost{.points = {}, .colour = colours.error, .width = 2, .fillBelow = std::nullopt};
  ChartLine profit{.points = {}, .colour = colours.primary, .width = 2.5, .fillBelow = withAlpha(colours.primary, 0.10)};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double x = static_cast<double>(i);
    revenue.points.push_back({x, rows[i].revenue});
    cost.points.push_back({x, rows[i].cost});
    profit.points.push_back({x, rows[i].profit});
  }
  revenue.curved = cost.curved = profit.curved = true;
  // The tooltip tells the lines apart by this order, as do `names` and the profit fallback for
  // index 2; change them together.
  data.lines = {std::move(revenue), std::move(cost), std::move(profit)};
  const std::vector<std::string> names{std::string(l10n.sIngresos()), std::string(l10n.sCostos()),
                                       std::string(l10n.sGanancia())};
  data.tooltip = [rows, names](std::size_t line, std::size_t point) {
    const ProfitDayTotal& row = rows[point];
    const double value = line == 0 ? row.revenue : line == 1 ? row.cost : row.profit;
    return names[line] + "\n" + moneyLabel(value);
  };
  return data;
}

// Repeats the line colours of profitTrendChart, which must stay the same for the legend to match
// the chart.
std::vector<ChartLegendEntry> profitTrendLegend(const ReportChartColours& colours, const AppLocalizations& l10n) {
  return {{colours.tertiary, std::string(l10n.sIngresos())},
          {colours.error, std::string(l10n.sCostos())},
          {colours.primary, std::string(l10n.sGanancia())}};
}

// Keeps the points before the projection's next day and replaces the later ones with its own, so
// the horizon can differ from the one stored in the projection.
std::vector<ProjectionPoint> projectionChartPoints(const SalesProjection& projection, int horizonDays) {
  // Steps 86'400 seconds back from the start of nextDay's day and compares by calendar day, so the
  // time of day in a point does not matter.
  const CalendarDay cutOff =
      calendarDayOf(DateTime::fromSeconds(startOfCalendarDay(calendarDayOf(projection.nextDay.date)).secondsSinceEpoch() -
                                          86'400));
  std::vector<ProjectionPoint> points;
  for (const ProjectionPoint& point : projection.points)
    if (calendarDayOf(point.date) <= cutOff) points.push_back(point);
  // Without an observed day there is no last date to continue from, and back() on an empty vector
  // is undefined.
  if (points.empty()) return points;
  const std::size_t kept = points.size();
  // A copy, not a reference: push_back in the loop may move the vector's storage.
  const DateTime last = points.back().date;
  for (int j = 1; j <= horizonDays; ++j) {
    // The fitted line takes a point's position, and the kept points occupy 0 to kept - 1. With 10
    // kept points, slope 2 and intercept 5, the first projected value is 2 * 10 + 5 = 25.
    const double value = projection.slope * static_cast<double>(kept + j - 1) + projection.intercept;
    // The actual value of 0 keeps these points off the actual line in projectionChart, and a
    // falling trend is held at 0 instead of going negative.
    points.push_back({DateTime::fromMicroseconds(last.microsecondsSinceEpoch() + j * kDayMicros, last.isUtc()), 0.0,
                      std::max(0.0, value)});
  }
  return points;
}

std::optional<std::string> projectionEmptyMessage(const SalesProjection& projection, const AppLocalizations& l10n) {
  // Counts days with sales, not points, so a long list with a single day of sales still gets the
  // message.
  const auto withSales = std::count_if(projection.points.begin(), projection.points.end(),
                                       [](const ProjectionPoint& p) { return p.actual > 0; });
  if (projection.points.size() <= 1 || withSales < 2) return std::string(l10n.sSeNecesitanAlMenos2DiasDeDatos());
  return std::nullopt;
}

std::optional<std::string> projectionBodyEmptyMessage(const std::vector<ProjectionPoint>& points,
                                                      const AppLocalizations& l10n) {
  // An empty list also gives the message, as all_of is true for it; a missing projection counts as
  // 0.
  if (std::all_of(points.begin(), points.end(),
                  [](const ProjectionPoint& p) { return p.actual <= 0 && p.projected.value_or(0) <= 0; }))
    return std::string(l10n.sNoHayDatosParaProyectar());
  return std::nullopt;
}

LineChartData projectionChart(const std::vector<ProjectionPoint>& points, double minX, double maxX,
                              const ReportChartColours& colours, const AppLocalizations& l10n) {
  double largest = 0;
  for (const ProjectionPoint& p : points) largest = std::max({largest, p.actual, p.projected.value_or(0)});
  LineChartData data = reportLineChartFrame(minX, maxX, 0, largest * 1.15, largest / 4, colours);
  data.bottomLabels = dateAxis(points, 6);
  ChartLine actual{.points = {}, .colour = colours.primary, .width = 2.5, .fillBelow = withAlpha(colours.primary, 0.10)};
  ChartLine projected{.points = {}, .colour = withAlpha(colours.tertiary, 0.7), .width = 2, .fillBelow = std::nullopt};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = static_cast<double>(i);
    // Days without sales are left out, so the line joins the days around them instead of dropping
    // to 0. A point's index in a line may therefore differ from its index in `points`.
    if (points[i].actual > 0) actual.points.push_back({x, points[i].actual});
    if (points[i].projected) projected.points.push_back({x, *points[i].projected});
  }
  projected.curved = true;
  projected.dash = {5, 5};
  // back() needs at least one point, so without actual sales there is no marker.
  if (!actual.points.empty())
    data.verticalLines.push_back(
        {.value = actual.points.back().x, .colour = withAlpha(colours.outline, 0.4), .width = 1, .dash = {3, 3}});
  // A touched spot names the point at its own x, whatever the series skipped.
  std::vector<double> xs[2];
  // Copied before the lines are moved into `data`, which takes their points along.
  for (const ChartPoint& p : actual.points) xs[0].push_back(p.x);
  for (const ChartPoint& p : projected.points) xs[1].push_back(p.x);
  data.lines = {std::move(actual), std::move(projected)};
  const std::string real(l10n.sReal());
  const std::string projectedName(l10n.sProyectado());
  data.tooltip = [points, xs0 = xs[0], xs1 = xs[1], real, projectedName](std::size_t line, std::size_t point) {
    // Maps the touched spot back to its row: with sales at rows 0, 2 and 5, spot 1 of the actual
    // line is row 2.
    const ProjectionPoint& p = points[static_cast<std::size_t>(line == 0 ? xs0[point] : xs1[point])];
    const double value = line == 0 ? p.actual : p.projected.value_or(0);
    return formatChartDate(p.date) + "\n" + (line == 0 ? real : projectedName) + ": " + moneyLabel(value);
  };
  return data;
}

// The 0.7 opacity and the dashed flag repeat the look of the projected line in projectionChart.
std::vector<ChartLegendEntry> projectionLegend(const ReportChartColours& colours, const AppLocalizations& l10n) {
  return {{colours.primary, std::string(l10n.sVentasReales())},
          {withAlpha(colours.tertiary, 0.7), std::string(l10n.sProyeccion()), true}};
}

ProjectionTrend projectionTrend(const SalesProjection& projection, const std::vector<ProjectionPoint>& points,
                                const ReportChartColours& colours, const AppLocalizations& l10n) {
  ProjectionTrend trend;
  std::string word;
  // The sign is compared exactly, with no tolerance: a slope of 0.001 already counts as rising. A
  // NaN slope fails both tests and reads as stable.
  if (projection.slope > 0) {
    word = l10n.sTendenciaCreciente();
    trend.icon = "trending_up";
    trend.colour = colours.tertiary;
  } else if (projection.slope < 0) {
    word = l10n.sTendenciaDecreciente();
    trend.icon = "trending_down";
    trend.colour = colours.error;
  } else {
    word = l10n.sTendenciaEstable();
    trend.icon = "trending_flat";
    trend.colour = colours.onSurfaceVariant;
  }
  trend.text = l10n.sTendenciaTrendR2Arg1(word, twoDecimals(projection.rSquared));
  // 0 for an empty list, and also when the last point is an observed day without a projected
  // value.
  trend.finalValue = points.empty() ? 0.0 : points.back().projected.value_or(0);
  return trend;
}

}  // namespace tarvex
