// SPDX-License-Identifier: MIT
#include "features/common/currency/currency_equivalence_card.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/theme/component_css.h"
#include "presentation/currency/currency_equivalence.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the equivalence card as a fixed widget tree from an amount, a list of currencies and the
// code the amount is in. The conversion itself is left to currencyEquivalences(); each result it
// returns becomes one CurrencyRow, packed under the header, the amount line and a divider. The
// card keeps no reference to its input and has no way to update itself, so another amount or list
// needs a new card. Closing is not done here either: the close button only calls the function the
// caller passed in.
const ComponentCss currencyCardCss("currency-card", R"(
box.tarvex-currency-card {
  background-color: @surface; border-radius: 12px; border: 0.5px solid @outline_variant;
  box-shadow: 0 4px 16px alpha(@shadow, 0.18);
}
.tarvex-currency-card-icon { color: @primary; }
label.tarvex-currency-card-title { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @on_surface; }
button.tarvex-currency-card-close { min-width: 0; min-height: 0; padding: 0; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface_variant; }
label.tarvex-currency-card-amount { font-family: "Poppins"; font-size: 11px; color: @on_surface_variant; }
label.tarvex-currency-code-chip { font-family: "Poppins"; font-size: 11px; font-weight: 700; color: @on_surface_variant;
  background-color: alpha(@surface_tint, 0.12); border-radius: 4px; padding: 1px 4px; }
label.tarvex-currency-row-name { font-family: "Poppins"; font-size: 12px; color: @on_surface; }
label.tarvex-currency-row-amount { font-family: "Poppins"; font-size: 13px; font-weight: 600; color: @on_surface; }
)");

constexpr int kCurrencyCardPadding = 12;

}  // namespace

// The chip and the amount keep their natural width and the name gets what is left between them.
// The amount is formatted here, so the caller passes the plain converted number.
CurrencyRow::CurrencyRow(const CurrencyViewModel& currency, double convertedAmount)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {
  set_name("currency-row-" + currency.code);
  set_margin_top(4);
  set_margin_bottom(4);
  auto* chip = cardListLabel(currency.code, "tarvex-currency-code-chip");
  chip->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*chip, Gtk::PACK_SHRINK);
  auto* name = cardListLabel(currency.name, "tarvex-currency-row-name");
  // An ellipsized label asks for little minimum width. The card's scroller never scrolls sideways,
  // so without this a long name would count in full towards the card's minimum width.
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->set_single_line_mode(true);
  name->set_margin_start(6);
  name->set_margin_end(8);
  pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  auto* amount = cardListLabel(CurrencyFormatter::formatPrice(convertedAmount), "tarvex-currency-row-amount");
  amount->set_name("currency-row-amount");
  amount->set_xalign(1);
  pack_end(*amount, Gtk::PACK_SHRINK);
}

CurrencyEquivalenceCard::CurrencyEquivalenceCard(double amount, const std::vector<CurrencyViewModel>& currencies,
                                                 const std::string& code, int maxHeight,
                                                 std::function<void()> onClose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("currency-card");
  get_style_context()->add_class("tarvex-currency-card");
  const auto l10n = currentL10n();

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->set_border_width(kCurrencyCardPadding);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::currencyExchange, 18);
  icon->get_style_context()->add_class("tarvex-currency-card-icon");
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = cardListLabel(std::string(l10n->sEquivalencias()), "tarvex-currency-card-title");
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_single_line_mode(true);
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* close = Gtk::make_managed<Gtk::Button>();
  close->set_name("currency-card-close");
  close->set_relief(Gtk::RELIEF_NONE);
  close->set_focus_on_click(false);
  close->get_style_context()->add_class("tarvex-currency-card-close");
  close->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 16));
  // The function is moved into the handler, so it must stay callable for as long as the button
  // lives. An empty one is accepted and makes the click do nothing.
  close->signal_clicked().connect([onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  header->pack_end(*close, Gtk::PACK_SHRINK);
  content->pack_start(*header, Gtk::PACK_SHRINK);

  // The same code labels the amount here and is the base of the conversion below, so the amount
  // has to be in that currency already.
  auto* amountLine = cardListLabel(l10n->sArg0Basecode(CurrencyFormatter::formatPrice(amount), code),
                                 "tarvex-currency-card-amount");
  amountLine->set_name("currency-card-amount");
  amountLine->set_margin_top(4);
  content->pack_start(*amountLine, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  divider->set_margin_top(8);
  divider->set_margin_bottom(6);
  content->pack_start(*divider, Gtk::PACK_SHRINK);
  // The rows keep the order currencyEquivalences() gives them. With no results the card simply
  // ends after the divider.
  for (const CurrencyEquivalence& row : currencyEquivalences(amount, currencies, code))
    content->pack_start(*Gtk::make_managed<CurrencyRow>(row.currency, row.amount), Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_name("currency-card-scroll");
  // Only the height may scroll. A scrolled window does not ask for its content's natural size by
  // itself, so both are propagated; otherwise a short list would be squeezed into a small
  // scrolling area instead of showing whole.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_propagate_natural_height(true);
  scroll->set_propagate_natural_width(true);
  // A maxHeight of 300 leaves 299 for the content. The lower bound matters for tiny windows: a
  // maxHeight of 0 would give -1, which GTK reads as no limit at all.
  scroll->set_max_content_height(std::max(1, maxHeight - 1));  // less the border
  scroll->add(*content);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace tarvex
