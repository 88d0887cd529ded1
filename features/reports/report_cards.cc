// SPDX-License-Identifier: MIT
#include "features/reports/report_cards.h"

#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/common/currency/currency_text.h"
#include "features/reports/chart_bars.h"
#include "features/reports/report_chart_legends.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/report_widgets.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/reports/donut_chart_data.h"
#include "presentation/reports/report_card_colours.h"
#include "presentation/reports/report_texts.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Each report card is a free function that takes an async figure and returns a managed widget for
// the caller to pack. Nothing is kept between calls, so a changed figure needs a new card. Most of
// them first hand the figure to pending and return its loading or error widget if there is one;
// customerStatsCard decides those states itself. Colour reaches a card in two ways: CSS classes
// for boxes and labels, and Argb values for bars, dots and some icons, so a change of tone often
// has to be made in both.
const ComponentCss reportCardsCss("report_cards", R"(
box.report-tone-good { background-color: alpha(@tertiary, 0.08); border: 1px solid alpha(@tertiary, 0.3); border-radius: 12px; padding: 16px; color: @tertiary; }
box.report-tone-bad { background-color: alpha(@error, 0.08); border: 1px solid alpha(@error, 0.3); border-radius: 12px; padding: 16px; color: @error; }
box.report-tone-warning { background-color: alpha(@warning_amber, 0.08); border: 1px solid alpha(@warning_amber, 0.3); border-radius: 12px; padding: 16px; color: @warning_amber; }
.report-card-figure { font-size: 28px; font-weight: 700; }
.report-card-error label { color: @error; }
.report-card-caption { font-size: 12px; color: @on_surface_variant; }
.report-card-row { font-size: 13px; color: @on_surface; }
.report-card-warning { font-size: 12px; color: alpha(@text_warning, 0.8); }
.report-card-name { font-size: 13px; font-weight: 600; color: @on_surface; }
.report-card-amount { font-size: 13px; font-weight: 700; color: @on_surface; }
.report-rank-number { font-size: 13px; font-weight: 700; color: @on_surface_variant; }
box.report-stat-chip-primary { background-color: alpha(@primary, 0.1); border-radius: 8px; padding: 8px; }
box.report-stat-chip-outline { background-color: alpha(@outline, 0.1); border-radius: 8px; padding: 8px; }
box.report-stat-chip-tertiary { background-color: alpha(@tertiary, 0.1); border-radius: 8px; padding: 8px; }
.report-stat-chip-value { font-size: 16px; font-weight: 700; }
.report-stat-chip-text-primary { color: @primary; }
.report-stat-chip-text-outline { color: @outline; }
.report-stat-chip-text-tertiary { color: @tertiary; }
.report-stat-chip-caption { font-size: 10px; color: @on_surface_variant; }
)");

// The two modes exclude each other: a wrapping label grows in height and keeps the full text,
// while the default stays on one line and is cut with an ellipsis when space runs out. Use wrap
// for sentences and the default for names and figures.
Gtk::Label* text(const std::string& value, const char* cssClass, bool wrap = false) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(0);
  if (wrap) {
    label->set_line_wrap(true);
  } else {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return label;
}

// tone is the full class name, such as "report-tone-good", not a suffix. The box's colour is
// inherited by children whose own class sets none: report-card-figure takes the tone,
// report-card-caption keeps its grey.
Gtk::Box* toned(const char* tone, const std::string& name) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->get_style_context()->add_class(tone);
  box->set_name(name);
  return box;
}

// next gets all the width beside the icon. It is only packed, not copied, so it must be a managed
// widget or outlive the row.
Gtk::Box* iconRow(int icon, Gtk::Widget& next) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*Gtk::make_managed<IconGlyph>(icon, 20), Gtk::PACK_SHRINK);
  row->pack_start(next, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

/// The loading or error look of a card; nullptr once the figure has a value.
template <class T>
Gtk::Widget* pending(const AsyncValue<T>& figure, std::string_view errorText, int height = 80) {
  // Loading is tested before error, so a figure in both states shows as loading. Callers return
  // any non-null result at once, which is what makes their later value() call valid.
  if (figure.isLoading()) return reportChartLoading(height);
  if (figure.hasError()) return reportChartMessage(std::string(errorText), height);
  return nullptr;
}

// Also used for the indent of the bar under each customer, so changing it moves both together.
constexpr int kTopCustomerRankWidth = 28;

// A bar of `height` filled to `fraction` (clamped to 0…1) in `colour` over `track`.
ChartHorizontalBar* reportCardBar(double fraction, Argb colour, Argb track, const std::string& name,
                                  int height = 8) {
  // The clamp keeps odd percentages inside the track: a rate of 120 arrives as 1.2 and is drawn as
  // a full bar, a negative one as an empty bar.
  auto* drawn = Gtk::make_managed<ChartHorizontalBar>(std::clamp(fraction, 0.0, 1.0), colour, track);
  drawn->set_name(name);
  drawn->set_size_request(-1, height);
  // In a row with a taller caption the bar would otherwise be stretched to the caption's height
  // and lose the thickness asked for.
  drawn->set_valign(Gtk::ALIGN_CENTER);
  return drawn;
}

// For cases where having nothing to list is good news: no returns, or no product without sales.
Gtk::Widget* positivePanel(const std::string& message, const std::string& name) {
  auto* panel = toned("report-tone-good", name);
  panel->pack_start(*iconRow(reportIcon("check_circle"), *text(message, "report-card-row", true)), Gtk::PACK_SHRINK);
  return panel;
}

}  // namespace

Gtk::Widget* growthCard(const AsyncValue<SalesGrowth>& growth) {
  const auto l10n = currentL10n();
  if (auto* waiting = pending(growth, l10n->sErrorAlCargarCrecimiento(), 70)) return waiting;
  const SalesGrowth& g = growth.value();
  // Zero counts as growth, so an unchanged period shows the good tone and the upward icon; only a
  // negative percentage turns the card. The widget name follows the same test.
  const bool growing = g.growthPct >= 0;
  auto* card = toned(growing ? "report-tone-good" : "report-tone-bad", growing ? "growth-card-up" : "growth-card-down");
  card->pack_start(*iconRow(reportIcon(growing ? "trending_up" : "trending_down"),
                            *text(std::string(l10n->sCrecimientoVsPeriodoAnterior()), "report-card-caption")),
                   Gtk::PACK_SHRINK);
  auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* pct = text(growthText(g.growthPct), "report-card-figure");
  pct->set_name("growth-card-value");
  figures->pack_start(*pct, Gtk::PACK_SHRINK);
  figures->pack_start(*text(reportMoney(g.current) + " " + std::string(l10n->sVs()) + " " + reportMoney(g.previous),
                            "report-card-caption"),
                      Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*figures, Gtk::PACK_SHRINK);
  card->pack_start(*text(std::string(l10n->sComparaLasVentasDeEstePeriodoConEl()), "report-card-caption", true),
                   Gtk::PACK_SHRINK);
  return card;
}

Gtk::Widget* concentrationCard(const AsyncValue<SalesConcentration>& concentration) {
  const auto l10n = currentL10n();
  if (auto* waiting = pending(concentration, l10n->sErrorAlCargarConcentracion())) return waiting;
  const SalesConcentration& c = concentration.value();
  // The limit is inclusive: 60 already gives the amber tone and the warning line, 59.9 gives
  // neither.
  const bool high = c.pct >= 60;
  auto* card = toned(high ? "report-tone-warning" : "report-tone-good", high ? "concentration-high" : "concentration-ok");
  card->pack_start(*iconRow(reportIcon("donut_large"), *text(std::string(l10n->sConcentracionDeVentas()), "report-card-row")),
                   Gtk::PACK_SHRINK);
  auto* figure = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  figure->pack_start(*text(reportPercent(c.pct), "report-card-figure"), Gtk::PACK_SHRINK);
  figure->pack_start(*text(std::string(l10n->sDeLasVentasVienenDeLosTop3()), "report-card-caption", true),
                     Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*figure, Gtk::PACK_SHRINK);
  const ThemeBrightness brightness = installedBrightness();
  // The bar is drawn with an Argb value and cannot take its colour from the card's class, so the
  // test on high is repeated here. Change this choice together with the tone class above.
  const Argb colour = high ? reportAmber(brightness) : themeColour("tertiary", brightness);
  // pct is a percentage and the bar wants a share, so 72 becomes 0.72. The track is the same
  // colour at a tenth of its opacity.
  card->pack_start(*reportCardBar(c.pct / 100.0, colour, withOpacity(colour, 0.1), "concentration-bar"),
                   Gtk::PACK_SHRINK);
  // A space is added after sTop3 but none around sDe, so any spacing there has to be part of the
  // translated text.
  card->pack_start(*text(std::string(l10n->sTop3()) + " " + reportMoney(c.topRevenue) + std::string(l10n->sDe()) +
                             reportMoney(c.totalRevenue),
                         "report-card-caption"),
                   Gtk::PACK_SHRINK);
  if (high) {
    auto* warning = text(std::string(l10n->sDependenciaAltaDePocosProductosSiUnoDeja()), "report-card-warning", true);
    warning->set_name("concentration-warning");
    card->pack_start(*warning, Gtk::PACK_SHRINK);
  }
  return card;
}

Gtk::Widget* customerStatsCard(const AsyncValue<CustomerStats>& stats) {
  const auto l10n = currentL10n();
  if (stats.isLoading()) return reportChartLoading(80);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->set_name("customer-stats-card");
  // An error and a period without sales end alike, in a bare named box with no message. hasError
  // must be tested first, because value() may be read only when there is no error.
  if (stats.hasError() || stats.value().totalSales == 0) return card;  // nothing at all
  const CustomerStats& s = stats.value();
  // Added only after the early return, so the empty box above does not get the card's class.
  card->get_style_context()->add_class("report-chart-card");
  card->pack_start(*iconRow(reportIcon("people"), *text(std::string(l10n->sAsignacionDeClientes()), "report-card-row")),
                   Gtk::PACK_SHRINK);
  const ThemeBrightness brightness = installedBrightness();
  // tone does double duty: it is the theme colour key for the icon and the suffix of two CSS
  // classes, so a new tone needs both. caption is a view into the localized text, valid here
  // because the chips are consumed inside this function.
  struct Chip {
    const char* name;
    const char* icon;
    std::int64_t count;
    std::string_view caption;
    const char* tone;
  };
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Gives the three chips equal widths, however many digits each count has.
  chips->set_homogeneous(true);
  for (const Chip& c : {Chip{"with", "person", s.salesWithCustomer, l10n->sConCliente(), "primary"},
                        Chip{"without", "person_off", s.salesWithoutCustomer, l10n->sSinCliente(), "outline"},
                        Chip{"unique", "people", s.uniqueCustomers, l10n->sUnicos(), "tertiary"}}) {
    const Argb colour = themeColour(c.tone, brightness);
    auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    chip->set_name(std::string("customer-stats-chip-") + c.name);
    chip->get_style_context()->add_class(std::string("report-stat-chip-") + c.tone);
    auto* icon = Gtk::make_managed<IconGlyph>(reportIcon(c.icon), 16);
    icon->set_name(std::string("customer-stats-chip-") + c.name + "-icon");
    icon->setColour(colour);
    chip->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* count = text(std::to_string(c.count), "report-stat-chip-value");
    // Overrides the left alignment that text() sets; the caption below needs the same.
    count->set_xalign(0.5);
    count->get_style_context()->add_class(std::string("report-stat-chip-text-") + c.tone);
    chip->pack_start(*count, Gtk::PACK_SHRINK);
    auto* caption = text(std::string(c.caption), "report-stat-chip-caption");
    caption->set_xalign(0.5);
    chip->pack_start(*caption, Gtk::PACK_SHRINK);
    chips->pack_start(*chip, Gtk::PACK_EXPAND_WIDGET);
  }
  card->pack_start(*chips, Gtk::PACK_SHRINK);
  // assignmentRate is a percentage, so 45 fills 0.45 of the bar. The fill colour depends on the
  // rate too, while the track stays neutral.
  card->pack_start(*reportCardBar(s.assignmentRate / 100.0, assignmentRateColour(s.assignmentRate, brightness),
                        withOpacity(themeColour("outline_variant", brightness), 0.2), "customer-stats-bar"),
                   Gtk::PACK_SHRINK);
  card->pack_start(*text(l10n->sArg0DeLasVentasTienenClienteAsociado(CurrencyFormatter::formatPercent(s.assignmentRate)),
                         "report-card-caption"),
                   Gtk::PACK_SHRINK);
  return card;
}

Gtk::Widget* topCustomersList(const AsyncValue<std::vector<TopCustomer>>& customers) {
  const auto l10n = currentL10n();
  if (auto* waiting = pending(customers, l10n->sErrorAlCargarClientes())) return waiting;
  const auto& list = customers.value();
  if (list.empty()) {
    auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    panel->get_style_context()->add_class("report-chart-card");
    panel->set_name("top-customers-empty");
    panel->pack_start(*iconRow(reportIcon("person_off"),
                               *text(std::string(l10n->sNoHayVentasAsociadasAClientesEnEste()), "report-card-row", true)),
                      Gtk::PACK_SHRINK);
    return panel;
  }
  // The card is given the full list size, although the loop below draws ten rows at most.
  Gtk::Box* card = reportListCard(std::string(l10n->sMejoresClientes2()), reportIcon("emoji_events"), list.size());
  card->set_name("top-customers");
  const ThemeBrightness brightness = installedBrightness();
  // The first customer sets the scale for all the bars, which assumes the list comes with the
  // largest spender first. front() is valid because the empty list has already returned.
  const double reference = list.front().totalSpent;
  for (std::size_t p = 0; p < list.size() && p < 10; ++p) {
    const TopCustomer& c = list[p];
    const Argb colour = topCustomerColour(p, brightness);
    // Widget names count from 0 while the number shown counts from 1: the row named with 3
    // displays "4.".
    const std::string place = std::to_string(p);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // The first three get a trophy in their medal's colour, the rest their number.
    Gtk::Label* rank = nullptr;
    if (topCustomerHasTrophy(p)) {
      auto* trophy = Gtk::make_managed<IconGlyph>(reportIcon("emoji_events"), 20);
      trophy->setColour(colour);
      // An IconGlyph is itself a label, so trophy and number share one pointer, and the name and
      // width below apply to either.
      rank = trophy;
    } else {
      rank = text(std::to_string(p + 1) + ".", "report-rank-number");
      rank->set_xalign(0.5);
    }
    rank->set_name("top-customer-rank-" + place);
    // A fixed width keeps the customer names aligned whether a trophy or a number stands before
    // them.
    rank->set_size_request(kTopCustomerRankWidth, -1);
    row->pack_start(*rank, Gtk::PACK_SHRINK);
    auto* name = text(c.name, "report-card-name");
    name->set_name("top-customer-name-" + place);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*text(reportMoney(c.totalSpent), "report-card-amount"), Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);
    auto* under = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // The rank width of 28 plus the row's spacing of 8 gives 36, so the bar starts exactly under
    // the customer's name.
    under->set_margin_start(kTopCustomerRankWidth + 8);
    // With a reference of 200, a customer who spent 50 gets 50 * 100 / 200 = 25, then 0.25. A
    // reference of zero gives an empty bar instead of a division by zero, and the clamp holds back
    // a customer larger than the first.
    const double fraction = reference > 0 ? std::clamp(c.totalSpent * 100 / reference, 0.0, 100.0) / 100 : 0.0;
    under->pack_start(*reportCardBar(fraction, colour, withOpacity(themeColour("outline_variant", brightness), 0.2),
                           "top-customer-bar-" + place, 4),
                      Gtk::PACK_EXPAND_WIDGET);
    under->pack_start(*text(l10n->customerPurchases(c.purchaseCount), "report-card-caption"), Gtk::PACK_SHRINK);
    card->pack_start(*under, Gtk::PACK_SHRINK);
  }
  return card;
}

Gtk::Widget* returnsSummaryCard(ProviderContainer& container, const AsyncValue<ReturnsSummary>& returns) {
  const auto l10n = currentL10n();
  if (auto* waiting = pending(returns, l10n->sErrorAlCargarDevoluciones())) return waiting;
  const ReturnsSummary& r = returns.value();
  // Decided by the count, not by the amount or the reasons, so a return worth nothing still gets
  // the full card.
  if (r.count == 0) return positivePanel(std::string(l10n->sSinDevolucionesEnEstePeriodo()), "returns-none");
  Gtk::Box* card =
      reportListCard(std::string(l10n->sDevoluciones()), reportIcon("undo"), static_cast<std::size_t>(r.count), "error");
  card->set_name("returns-summary");
  auto* total = Gtk::make_managed<CurrencyText>(
      container, r.totalReturns,
      CurrencyText::Options{.prefix = "$", .showHint = true, .textClass = std::string("report-card-figure")});
  total->set_name("returns-summary-total");
  // The rule is .report-card-error label, a descendant selector: it colours labels inside the
  // total, so the class belongs on the outer widget.
  total->get_style_context()->add_class("report-card-error");
  card->pack_start(*total, Gtk::PACK_SHRINK);
  const Argb error = themeColour("error", installedBrightness());
  // Every reason gets a row, with no limit of ten as in the other lists. The index makes the names
  // of the row and its parts unique, such as returns-reason-0-dot.
  for (std::size_t i = 0; i < r.byReason.size(); ++i) {
    const ReturnReasonTotal& reason = r.byReason[i];
    const std::string name = "returns-reason-" + std::to_string(i);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name(name);
    auto* dot = Gtk::make_managed<LegendMark>(error, false, 8);
    dot->set_name(name + "-dot");
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    auto* caption = text(label(reason.reason), "report-card-row");
    caption->set_name(name + "-label");
    row->pack_start(*caption, Gtk::PACK_EXPAND_WIDGET);
    auto* amount = reportMoneyText(container, reason.total, "report-card-amount", 1);
    amount->set_name(name + "-total");
    // pack_end fills from the right edge inwards, so the amount, packed first, stands at the far
    // right and the count to its left. Swapping the two calls swaps them on screen.
    row->pack_end(*amount, Gtk::PACK_SHRINK);
    auto* count = text(l10n->sArg04(reason.count), "report-card-caption");
    count->set_name(name + "-count");
    row->pack_end(*count, Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);
  }
  return card;
}

Gtk::Widget* deadStockList(const AsyncValue<std::vector<DeadStockProduct>>& products) {
  const auto l10n = currentL10n();
  if (auto* waiting = pending(products, l10n->sErrorAlCargarDeadStock())) return waiting;
  const auto& list = products.value();
  // An empty list means that every product sold, so it gets the good panel rather than an empty
  // card.
  if (list.empty()) return positivePanel(std::string(l10n->sTodosLosProductosTuvieronVentasEnEstePeriodo()), "dead-stock-none");
  Gtk::Box* card = reportListCard(std::string(l10n->sProductosSinVentas2()), reportIcon("warning_amber"), list.size());
  card->set_name("dead-stock");
  // Keep this limit equal to the one in the remainder below, or the number of hidden products will
  // be wrong.
  for (std::size_t i = 0; i < list.size() && i < 10; ++i) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon("inventory_2"), 16), Gtk::PACK_SHRINK);
    row->pack_start(*text(list[i].name, "report-card-row"), Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*text(l10n->sStockArg0(formatStockQuantity(list[i].stock)), "report-card-caption"), Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);
  }
  // With 23 products, ten rows are followed by a line for the other 13. Exactly ten gives no line,
  // and the test also keeps the unsigned subtraction from wrapping.
  if (list.size() > 10) {
    auto* more = text(l10n->sArg0ProductosMas(static_cast<std::int64_t>(list.size() - 10)), "report-card-caption");
    more->set_name("dead-stock-more");
    card->pack_start(*more, Gtk::PACK_SHRINK);
  }
  return card;
}

}  // namespace tarvex
