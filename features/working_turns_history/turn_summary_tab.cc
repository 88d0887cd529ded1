// SPDX-License-Identifier: MIT
#include "features/working_turns_history/turn_summary_tab.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/placeholders.h"
#include "features/common/layout/scrolled_column.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/close_turn_report.h"
#include "presentation/working_turns_history/turn_summary.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/payment_methods/payment_method_providers.h"

namespace tarvex {
namespace {

// Draws a shift's closing report in two widgets: a bar with the main totals, and a scrolled tab
// with sales by payment method, the sales summary, the cash count and the non-cash methods. Both
// follow the same report provider and the base currency symbol, store the latest values in members
// and rebuild their children in render(). Neither draws anything until a first report has arrived.
// The tab also follows the ticket counts and the payment methods, which supply details for rows
// whose amounts come from the report. The free functions build the labels, amounts and tiles.
const ComponentCss turnSummaryCss("turn_summary_tab", R"(
.turn-hero { background-color: @surface_container_low; border-radius: 12px; padding: 12px 16px; }
.turn-hero-label { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.turn-hero-amount label { font-family: "Poppins"; font-size: 18px; font-weight: 600; color: @on_surface; }
.turn-hero-emphasised label { font-size: 24px; font-weight: 700; color: @primary; }
.turn-money-error label, label.turn-money-error { color: @error; }
.turn-money-primary label { color: @primary; }
.turn-money-secondary label, label.turn-money-secondary { color: @on_surface_variant; }
.turn-money-tertiary label, label.turn-money-tertiary { color: @tertiary; }
.turn-money-bold label, label.turn-money-bold { font-weight: 700; }
label.turn-mini-pill { background-color: @surface_container_highest; border-radius: 10px; padding: 1px 8px;
  font-weight: 600; }
.turn-section-title { font-family: "Poppins"; font-size: 14px; font-weight: 700; color: @on_surface; }
.turn-section-icon { color: @primary; }
.turn-info-label, .turn-method-counts, .turn-note { font-family: "Poppins"; font-size: 12px;
  color: @on_surface_variant; }
.turn-method-name { font-family: "Poppins"; font-size: 13px; font-weight: 600; color: @on_surface; }
.turn-method-tile { background-color: @surface_container_high; border-radius: 8px; }
)");

// The colour role of an amount. Bold is a separate choice, so tone and weight can be combined
// freely.
enum class TurnMoneyTone { normal, primary, error, secondary, tertiary };

// Returns null for the normal tone, which has no class of its own, so a caller that may pass it
// has to check before adding the class. With no default label, compilers can warn when a new tone
// is not handled.
const char* turnToneClass(TurnMoneyTone tone) {
  switch (tone) {
    case TurnMoneyTone::primary: return "turn-money-primary";
    case TurnMoneyTone::error: return "turn-money-error";
    case TurnMoneyTone::secondary: return "turn-money-secondary";
    case TurnMoneyTone::tertiary: return "turn-money-tertiary";
    case TurnMoneyTone::normal: break;
  }
  return nullptr;
}

// Gives the amount the general name "turn-summary-value"; a caller that needs a more specific name
// sets it afterwards, as the payment method rows do. The default alignment is right, for columns
// of figures.
Gtk::Widget* turnMoney(ProviderContainer& container, double amount, const std::string& symbol, TurnMoneyTone tone,
                       bool bold, float xalign = 1) {
  auto* money = Gtk::make_managed<CurrencyText>(container, amount,
                                                CurrencyText::Options{.prefix = symbol, .xalign = xalign});
  money->set_name("turn-summary-value");
  // The class goes on the CurrencyText, and the style rules reach the labels inside it. A plain
  // label needs the "label." form of a rule, which the primary tone does not have, so primary
  // would not colour a label made by turnText().
  if (const char* css = turnToneClass(tone)) money->get_style_context()->add_class(css);
  if (bold) money->get_style_context()->add_class("turn-money-bold");
  return money;
}

// Left-aligned unless told otherwise, and cut with an ellipsis when space is short. A null css
// adds no class.
Gtk::Label* turnText(const std::string& text, const char* css, float xalign = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(xalign);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (css != nullptr) label->get_style_context()->add_class(css);
  return label;
}

Gtk::Widget* turnSectionHeader(int icon, const std::string& title) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 18);
  glyph->get_style_context()->add_class("turn-section-icon");
  header->pack_start(*glyph, Gtk::PACK_SHRINK);
  header->pack_start(*turnText(title, "turn-section-title"), Gtk::PACK_SHRINK);
  header->set_margin_top(8);
  return header;
}

// Accepts a null method, for an id with no active payment method, and then shows the money icon in
// the default colour. An icon code or colour of 0 counts as not set and is replaced separately, so
// a method can have its own colour with the general icon.
Gtk::Widget* turnMethodTile(const PaymentMethodModel* method, int size) {
  const bool ownIcon = method != nullptr && method->iconCode != 0;
  // The glyph takes nine sixteenths of the tile, in whole pixels: a tile of 32 gets 18, and one of
  // 22 gets 12 (198 / 16, rounded down).
  auto* glyph = Gtk::make_managed<IconGlyph>(ownIcon ? static_cast<int>(method->iconCode) : IconCodes::attachMoney,
                                             size * 9 / 16);
  if (method != nullptr && method->colorValue != 0) {
    char colour[16];
    // Keeps the low 24 bits and drops any alpha above them: 0xFF2196F3 becomes "#2196F3". The
    // padding to six digits matters for colours with leading zeros: 0xFF0000FF must give
    // "#0000FF", not "#FF". The text takes 8 bytes with its terminator, well within the buffer.
    std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(method->colorValue & 0xFFFFFF));
    glyph->override_color(Gdk::RGBA(colour));
  }
  glyph->set_size_request(size, size);
  glyph->get_style_context()->add_class("turn-method-tile");
  return glyph;
}

// The result points into the vector passed in, so it is valid only until that vector changes.
// render() uses it within a single pass and does not store it. Null means that no method has this
// id.
const PaymentMethodModel* turnMethodOf(const std::vector<PaymentMethodModel>& methods, const std::string& id) {
  for (const PaymentMethodModel& method : methods)
    if (method.id == id) return &method;
  return nullptr;
}

}  // namespace

// There is no render() call here: until a report arrives there is nothing to draw and the bar
// stays empty.
TurnHeroBar::TurnHeroBar(ProviderContainer& container, const std::string& turnId)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 24), container_(container) {
  set_name("turn-hero");
  get_style_context()->add_class("turn-hero");
  subscriptions_ += followLastValue(container_, closeTurnReportProvider(turnId), report_, [this] { render(); });
  subscriptions_ += followBaseCurrencySymbol(container_, symbol_, [this] { render(); });
}

// subscriptions are dropped by member destruction, so no explicit clean-up is written here.
TurnHeroBar::~TurnHeroBar() = default;

void TurnHeroBar::render() {
  // The bar packs its metrics directly into itself, so it clears itself instead of an inner
  // column.
  clearChildren(*this);
  // If the symbol arrives before the report, it is already stored in symbol_ and is used by the
  // render that the report triggers.
  if (!report_) return;
  const auto l10n = currentL10n();
  const auto metric = [&](const char* name, const std::string& label, double amount, TurnMoneyTone tone, bool big) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->set_name(name);
    box->pack_start(*turnText(label, "turn-hero-label"), Gtk::PACK_SHRINK);
    // Left-aligned, unlike the amounts in the tab, so that the figure sits under its label.
    Gtk::Widget* money = turnMoney(container_, amount, symbol_, tone, false, 0);
    money->get_style_context()->add_class("turn-hero-amount");
    // The larger style also sets the primary colour, so it is withheld from an error amount, which
    // has to stay red.
    if (big && tone != TurnMoneyTone::error) money->get_style_context()->add_class("turn-hero-emphasised");
    box->pack_start(*money, Gtk::PACK_SHRINK);
    pack_start(*box, Gtk::PACK_SHRINK);
  };
  // Net is sales less returns: sales of 500 with 40 returned show 460, 500 and 40. The returns
  // stay positive here, whereas the tab shows them as -40.
  metric("turn-hero-net", std::string(l10n->sTotalNeto()), report_->total - report_->returnsTotal,
         TurnMoneyTone::primary, true);
  metric("turn-hero-sales", std::string(l10n->sVentas()), report_->total, TurnMoneyTone::normal, false);
  metric("turn-hero-returns", std::string(l10n->sDevoluciones()), report_->returnsTotal, TurnMoneyTone::error, false);
  auto* minis = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  minis->set_valign(Gtk::ALIGN_CENTER);
  // These are counts, so they are plain integers without a currency symbol. The pill has the same
  // name as the money amounts, so it is told apart by the name of its row.
  const auto mini = [&](const char* name, const std::string& label, std::int64_t value) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name(name);
    row->pack_start(*turnText(label, "turn-hero-label"), Gtk::PACK_SHRINK);
    auto* pill = turnText(std::to_string(value), "turn-mini-pill");
    pill->set_name("turn-summary-value");
    row->pack_end(*pill, Gtk::PACK_SHRINK);
    minis->pack_start(*row, Gtk::PACK_SHRINK);
  };
  mini("turn-hero-items", std::string(l10n->sArticulos()), report_->itemsQuantity);
  // Uses the same label text as the returns metric above, but counts units where that one shows an
  // amount.
  mini("turn-hero-returned-units", std::string(l10n->sDevoluciones()), report_->returnsQuantity);
  pack_end(*minis, Gtk::PACK_SHRINK);
  show_all();
}

TurnSummaryTab::TurnSummaryTab(ProviderContainer& container, const std::string& turnId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("turn-summary");
  // render() clears and fills this column, so it must exist before the first subscription.
  column_ = packScrolledColumn(*this, 8, 12);
  subscriptions_ += followLastValue(container_, closeTurnReportProvider(turnId), report_, [this] { render(); });
  subscriptions_ += followValueInto(container_, turnSalesByMethodProvider(turnId), counts_, [this] { render(); });
  // Listens directly instead of using a follow helper because the list is filtered on the way in:
  // just the active methods are copied.
  subscriptions_ += container_.listen(
      watchPaymentMethodsProvider,
      [this](const AsyncValue<std::vector<PaymentMethodModel>>& methods) {
        // Emptied first, so when the provider has no value the list is left empty and the rows
        // fall back to showing method ids.
        activeMethods_.clear();
        if (const auto* value = methods.valueOrNull())
          for (const PaymentMethodModel& method : *value)
            if (method.active) activeMethods_.push_back(method);
        render();
      },
      {}, true);
  subscriptions_ += followBaseCurrencySymbol(container_, symbol_, [this] { render(); });
}

TurnSummaryTab::~TurnSummaryTab() = default;

// Rebuilds the whole column from the members. The sections are packed in the order they appear, so
// moving a block in the code moves it on screen.
void TurnSummaryTab::render() {
  clearChildren(*column_);
  // Counts, methods or a symbol arriving before the report lead here and leave the column empty;
  // they are used once the report is in.
  if (!report_) return;
  const auto l10n = currentL10n();
  const ZReport& report = *report_;

  column_->pack_start(*turnSectionHeader(IconCodes::attachMoney, std::string(l10n->sVentasPorMetodo())),
                      Gtk::PACK_SHRINK);
  // No else is needed: with no methods the loop below runs zero times.
  if (report.byMethod.empty()) {
    auto* empty = Gtk::make_managed<EmptyInfo>(
        EmptyInfo::Options{.icon = IconCodes::attachMoney, .text = std::string(l10n->sSinMetodosRegistrados())});
    empty->set_name("turn-summary-methods-empty");
    column_->pack_start(*empty, Gtk::PACK_SHRINK);
  }
  int index = 0;
  for (const auto& [key, amount] : report.byMethod) {
    // Null when the method is inactive or the methods have not arrived. The row is still drawn,
    // with its id as the name and the general icon, so its amount does not vanish from the list.
    const PaymentMethodModel* method = turnMethodOf(activeMethods_, key);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("turn-summary-method-" + std::to_string(index++));
    row->pack_start(*turnMethodTile(method, 32), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = turnText(method != nullptr ? method->label : key, "turn-method-name");
    name->set_name("turn-summary-method-name");
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    const auto counts = counts_.find(key);
    // The counts come from another provider than the amounts. A method without an entry gets
    // default counts, and the row is drawn again when the counts change.
    const TurnMethodCounts shown = counts == counts_.end() ? TurnMethodCounts{} : counts->second;
    auto* line = turnText(l10n->sTicketsArticulos(shown.tickets, shown.items), "turn-method-counts");
    line->set_name("turn-summary-method-counts");
    texts->pack_start(*line, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Widget* money = turnMoney(container_, amount, symbol_, TurnMoneyTone::normal, true);
    // Replaces the general name that turnMoney() gave the widget.
    money->set_name("turn-summary-method-amount");
    // A minimum width of 88 pixels, so shorter amounts take up equal space and the text beside
    // them ends at the same place. The -1 leaves the height to the widget.
    money->set_size_request(88, -1);
    row->pack_end(*money, Gtk::PACK_SHRINK);
    column_->pack_start(*row, Gtk::PACK_SHRINK);
  }

  // The target box is a parameter so that the same row can go into the main column or into the
  // block of other methods. The name gets a prefix: "tickets" becomes "turn-summary-tickets". The
  // value must be a managed widget, since the row takes it over.
  const auto infoRow = [&](Gtk::Box& into, const std::string& name, const std::string& label, Gtk::Widget* value) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("turn-summary-" + name);
    row->pack_start(*turnText(label, "turn-info-label"), Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*value, Gtk::PACK_SHRINK);
    into.pack_start(*row, Gtk::PACK_SHRINK);
  };
  // For counts: right-aligned and bold like the amounts, but without a currency symbol.
  const auto whole = [&](std::int64_t value) {
    auto* label = turnText(std::to_string(value), "turn-money-bold", 1);
    label->set_name("turn-summary-value");
    return label;
  };
  const auto money = [&](double amount, TurnMoneyTone tone = TurnMoneyTone::normal) {
    return turnMoney(container_, amount, symbol_, tone, true);
  };
  column_->pack_start(*turnSectionHeader(IconCodes::pointOfSale, std::string(l10n->sResumenDeVentas())),
                      Gtk::PACK_SHRINK);
  infoRow(*column_, "tickets", std::string(l10n->sTickets()), whole(report.count));
  infoRow(*column_, "items", std::string(l10n->sArticulosVendidos()), whole(report.itemsQuantity));
  infoRow(*column_, "average", std::string(l10n->sTicketPromedio2()),
          money(turnAverageTicket(report), TurnMoneyTone::primary));
  infoRow(*column_, "initial-tax", std::string(l10n->sImpuestoInicial()), money(report.initialTax));
  infoRow(*column_, "tax", std::string(l10n->sImpuestoCobrado()), money(report.taxAmount));

  column_->pack_start(*turnSectionHeader(IconCodes::attachMoney, std::string(l10n->sCaja())), Gtk::PACK_SHRINK);
  infoRow(*column_, "starting-cash", std::string(l10n->sEfectivoInicial()), money(report.initialCash));
  infoRow(*column_, "cash-sales", std::string(l10n->sVentasEnEfectivoCaja()), money(report.cashSales));
  // Negated for display, so returns of 40 read as -40 among the cash figures.
  infoRow(*column_, "returns", std::string(l10n->sDevoluciones()), money(-report.returnsTotal, TurnMoneyTone::error));
  column_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  // The expected cash is taken from the report, not added up from the rows above, so a change to
  // those rows does not alter it.
  infoRow(*column_, "expected", std::string(l10n->sEfectivoEsperado()), money(report.expectedCash));
  infoRow(*column_, "declared", std::string(l10n->sEfectivoDeclarado()), money(report.declaredCash));
  const TurnDifferenceTone tone = turnDifferenceTone(report.difference);
  // Balanced maps to secondary and surplus to tertiary; any remaining value is shown as an error.
  // The normal tone cannot come out of this, so the class looked up for the label below is not
  // null.
  const TurnMoneyTone differenceTone = tone == TurnDifferenceTone::balanced ? TurnMoneyTone::secondary
                                       : tone == TurnDifferenceTone::surplus ? TurnMoneyTone::tertiary
                                                                             : TurnMoneyTone::error;
  {
    // Built by hand instead of with infoRow because here the label is bold and takes the same
    // colour as the amount.
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("turn-summary-difference");
    auto* label = turnText(std::string(l10n->sDiferencia()), "turn-money-bold");
    label->get_style_context()->add_class(turnToneClass(differenceTone));
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*money(report.difference, differenceTone), Gtk::PACK_SHRINK);
    column_->pack_start(*row, Gtk::PACK_SHRINK);
  }

  // The cash method's id is looked up among the active methods, so the split depends on them; the
  // methods listener renders again when they change.
  const TurnOtherMethods others = turnOtherMethods(report, turnCashMethodId(activeMethods_));
  // With no other methods the separator, heading and total are all left out.
  if (!others.entries.empty()) {
    column_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    block->set_name("turn-summary-others");
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    heading->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::creditCard, 16), Gtk::PACK_SHRINK);
    heading->pack_start(*turnText(std::string(l10n->sOtrosMetodosDePago()), "turn-method-name"), Gtk::PACK_SHRINK);
    heading->pack_end(*turnText(std::string(l10n->sNoAfectanLaCaja()), "turn-note"), Gtk::PACK_SHRINK);
    block->pack_start(*heading, Gtk::PACK_SHRINK);
    // Numbered separately from the main method list, so a method can have a different index in
    // each.
    int other = 0;
    for (const auto& [key, amount] : others.entries) {
      const PaymentMethodModel* method = turnMethodOf(activeMethods_, key);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      row->set_name("turn-summary-other-" + std::to_string(other++));
      row->pack_start(*turnMethodTile(method, 22), Gtk::PACK_SHRINK);
      // As in the main list, a method that is not found is shown by its id.
      row->pack_start(*turnText(method != nullptr ? method->label : key, "turn-info-label"), Gtk::PACK_EXPAND_WIDGET);
      row->pack_end(*money(amount), Gtk::PACK_SHRINK);
      block->pack_start(*row, Gtk::PACK_SHRINK);
    }
    // Goes into the block, not the column, so the total stays with the rows it belongs to. Its
    // full name is "turn-summary-others-total".
    infoRow(*block, "others-total", std::string(l10n->sTotalOtrosMetodos()), money(others.total));
    column_->pack_start(*block, Gtk::PACK_SHRINK);
  }
  // The rebuilt widgets start hidden, so they are shown together once the last section is packed.
  column_->show_all();
}

}  // namespace tarvex
