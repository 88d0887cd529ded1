// SPDX-License-Identifier: MIT
#include "features/common/currency/currency_rates_card.h"

#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/currencies/currency_repository_provider.h"

namespace tarvex {
namespace {

// Keeps a table of exchange rates in step with the stored currencies. The constructor builds the
// frame, with header, pill and empty grid, and then listens to the repository; each list that
// arrives is converted by currencyRatesTable() and drawn from scratch by showTable(), which also
// decides whether the card is visible. Separately, on_size_allocate() watches the width and has
// placePill() move the base pill between the title row and a row of its own. The pill starts in
// the title row, which is why wide_ starts as true.
const ComponentCss currencyRatesCss("currency-rates-card", R"(
box.tarvex-currency-rates { padding: 16px; }
.tarvex-currency-rates-icon { color: @primary; }
label.tarvex-currency-rates-title { font-family: "Poppins"; font-size: 16px; font-weight: 600; color: @on_surface; }
label.tarvex-currency-rates-pill { font-family: "Poppins"; font-size: 12px; font-weight: 700; padding: 2px 8px;
  border-radius: 6px; background-color: @primary_container; color: @on_primary_container; }
label.tarvex-currency-rates-head { font-family: "Poppins"; font-size: 12px; font-weight: 700; color: @on_surface_variant; }
label.tarvex-currency-rates-code { font-family: "Poppins"; font-size: 14px; font-weight: 600; color: @on_surface; }
label.tarvex-currency-rates-name { font-family: "Poppins"; font-size: 11px; color: @on_surface_variant; }
label.tarvex-currency-rates-value { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
separator.tarvex-currency-rates-line { min-height: 1px; background-color: alpha(@outline_variant, 0.5); }
)");

// The pill sits beside the title from this width on: 260 counts as wide, 259 as narrow.
constexpr int kRatesWideFrom = 260;
// Columns 2.5 : 2 : 2, as 5 : 4 : 4 of a homogeneous grid.
constexpr int kRatesCodeSpan = 5;
constexpr int kRatesValueSpan = 4;
// 5 + 2 * 4 = 13 grid columns: the currency cell starts at column 0, the two value cells at 5 and
// 9, and a separator spans all 13.
constexpr int kRatesColumns = kRatesCodeSpan + 2 * kRatesValueSpan;

Gtk::Label* ratesLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(0);
  // Lets a column be narrower than its text, which matters because the table never scrolls
  // sideways.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (!name.empty()) label->set_name(name);
  return label;
}

}  // namespace

CurrencyRatesCard::CurrencyRatesCard(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  set_name("currency-rates-card");
  get_style_context()->add_class("tarvex-card");
  get_style_context()->add_class("tarvex-currency-rates");
  // Keeps a parent's show_all() from revealing the card before it has a table. It also stops
  // show_all() from reaching the children, so the header and the scroller are shown by their own
  // calls below.
  set_no_show_all(true);
  const auto l10n = currentL10n();

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  titleRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::currencyExchange, 20);
  icon->get_style_context()->add_class("tarvex-currency-rates-icon");
  titleRow_->pack_start(*icon, Gtk::PACK_SHRINK);
  titleRow_->pack_start(*ratesLabel(std::string(l10n->sTasasDeCambio()), "tarvex-currency-rates-title"),
                        Gtk::PACK_EXPAND_WIDGET);
  pill_ = ratesLabel("", "tarvex-currency-rates-pill", "currency-rates-base");
  pill_->set_valign(Gtk::ALIGN_CENTER);
  // Undoes the ellipsis ratesLabel() sets, so the base code is not cut short.
  pill_->set_ellipsize(Pango::ELLIPSIZE_NONE);
  titleRow_->pack_end(*pill_, Gtk::PACK_SHRINK);
  pillRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  header->pack_start(*titleRow_, Gtk::PACK_SHRINK);
  header->pack_start(*pillRow_, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_propagate_natural_height(true);
  grid_ = Gtk::make_managed<Gtk::Grid>();
  grid_->set_name("currency-rates-table");
  grid_->set_column_homogeneous(true);
  grid_->set_column_spacing(0);
  scroll->add(*grid_);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  header->show_all();
  scroll->show_all();
  // The row was just shown along with the header but is empty while the pill is beside the title;
  // hidden, it adds no spacing.
  pillRow_->hide();

  // Started last, because the callback fills pill_ and grid_. The subscription is a member since
  // the callback uses this card.
  currencies_ = container.read(currencyRepositoryProvider)->watchAll().listen([this](const std::vector<Currency>& rows) {
    std::vector<CurrencyViewModel> models;
    models.reserve(rows.size());
    for (const Currency& row : rows) models.push_back(CurrencyViewModel::fromCurrency(row));
    showTable(currencyRatesTable(models));
  });
}

void CurrencyRatesCard::showTable(std::optional<CurrencyRatesTable> table) {
  table_ = std::move(table);
  // Nothing is reused between updates: the old cells go first, also when the card is about to be
  // hidden.
  clearChildren(*grid_);
  if (!table_) {
    hide();
    return;
  }
  const auto l10n = currentL10n();
  pill_->set_text(l10n->sBaseArg0(table_->baseCode));
  int row = 0;
  auto line = [&] {
    auto* separator = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    separator->get_style_context()->add_class("tarvex-currency-rates-line");
    grid_->attach(*separator, 0, row++, kRatesColumns, 1);
  };
  // Uses the current row without advancing it, so the three cells of a row share it; the caller
  // moves on afterwards, whereas line() advances by itself.
  auto cell = [&](Gtk::Widget& widget, int column, int span) {
    widget.set_margin_top(6);
    widget.set_margin_bottom(6);
    grid_->attach(widget, column, row, span, 1);
  };
  cell(*ratesLabel(std::string(l10n->sMoneda()), "tarvex-currency-rates-head"), 0, kRatesCodeSpan);
  // With USD as the base the headings read "1 USD =" over perBaseUnit and "1 = USD" over
  // inBaseUnits.
  cell(*ratesLabel("1 " + table_->baseCode + " =", "tarvex-currency-rates-head"), kRatesCodeSpan, kRatesValueSpan);
  cell(*ratesLabel("1 = " + table_->baseCode, "tarvex-currency-rates-head"), kRatesCodeSpan + kRatesValueSpan,
       kRatesValueSpan);
  ++row;
  line();
  for (const CurrencyRateRow& rate : table_->rows) {
    auto* who = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    who->pack_start(*ratesLabel(rate.code, "tarvex-currency-rates-code", "currency-rate-" + rate.code + "-code"),
                    Gtk::PACK_SHRINK);
    who->pack_start(*ratesLabel(rate.name, "tarvex-currency-rates-name"), Gtk::PACK_SHRINK);
    cell(*who, 0, kRatesCodeSpan);
    auto* perBase = ratesLabel(rate.perBaseUnit, "tarvex-currency-rates-value", "currency-rate-" + rate.code + "-per-base");
    perBase->set_valign(Gtk::ALIGN_CENTER);
    cell(*perBase, kRatesCodeSpan, kRatesValueSpan);
    auto* inBase = ratesLabel(rate.inBaseUnits, "tarvex-currency-rates-value", "currency-rate-" + rate.code + "-in-base");
    inBase->set_valign(Gtk::ALIGN_CENTER);
    cell(*inBase, kRatesCodeSpan + kRatesValueSpan, kRatesValueSpan);
    ++row;
    line();
  }
  grid_->show_all();
  // show() still works on a widget that is excluded from show_all(), so this is what makes the
  // card appear.
  Gtk::Widget::show();
}

void CurrencyRatesCard::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kRatesWideFrom;
  // Work is queued only when the width crosses the limit, not at every allocation.
  if (wide == wide_) return;
  wide_ = wide;
  // Moving the pill changes the layout: after this allocation.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &CurrencyRatesCard::placePill), wide));
}

void CurrencyRatesCard::placePill(bool wide) {
  // Skips a call that has been overtaken. Going from 300 to 250 and back to 270 before the idle
  // runs queues false, then true; the first no longer matches wide_ and does nothing.
  if (wide_ != wide) return;
  // Removing the pill drops its container's reference, which could be the last one. This extra
  // reference keeps it alive until the other row has taken it.
  pill_->reference();
  pill_->get_parent()->remove(*pill_);
  if (wide) {
    titleRow_->pack_end(*pill_, Gtk::PACK_SHRINK);
    pillRow_->hide();
  } else {
    pillRow_->pack_end(*pill_, Gtk::PACK_SHRINK);
    pillRow_->show();
  }
  pill_->unreference();
  pill_->show();
}

}  // namespace tarvex
