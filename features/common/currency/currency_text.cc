// SPDX-License-Identifier: MIT
#include "features/common/currency/currency_text.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_popover.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/shrink_to_fit_label.h"
#include "features/common/theme/component_css.h"
#include "presentation/currency/currency_equivalence.h"
#include "repositories/currencies/currency_providers.h"

namespace tarvex {
namespace {

// Shows an amount as text in the base currency and opens the equivalence pop-over when it is
// clicked. Subscriptions to the base currency and to the currency list update baseCode_ and
// currencies_ and then call refresh(), as setAmount() does after changing the amount. refresh()
// works out the text, the tooltip, the cursor and clickable_ from that state, and the button
// handlers go by clickable_. A separate helper keeps a caller's string set to the base currency's
// symbol.
const ComponentCss currencyTextCss("currency-text", R"(
label.tarvex-currency-text { font-family: "Poppins"; }
)");

// Figures of one width, so amounts in a column line up.
void useTabularFigures(Gtk::Label& label) {
  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes ownership of the attribute, and the label takes its own reference to the list,
  // so only the list is released here.
  pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum"));
  gtk_label_set_attributes(label.gobj(), attributes);
  pango_attr_list_unref(attributes);
}

}  // namespace

// The symbol is captured by reference, so the string must outlive the returned subscription. The
// changed function is called without a check and must not be empty.
Subscription followBaseCurrencySymbol(ProviderContainer& container, std::string& symbol,
                                      std::function<void()> changed) {
  return container.listen(
      baseCurrencyProvider,
      [&symbol, changed = std::move(changed)](const AsyncValue<std::optional<CurrencyViewModel>>& base) {
        const auto* value = base.valueOrNull();
        // Falls back to "$" both when there is no value yet and when the value says there is no
        // base currency.
        symbol = value != nullptr && *value ? (*value)->symbol : "$";
        changed();
      },
      {}, true);
}

CurrencyText::CurrencyText(ProviderContainer& container, double amount, Options options)
    : amount_(amount), options_(std::move(options)), baseCode_(kFallbackBaseCode) {
  set_name("currency-text");
  // Without a visible window the box paints no background of its own and only catches input.
  set_visible_window(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  label_ = options_.shrinkToFit ? Gtk::make_managed<ShrinkToFitLabel>() : Gtk::make_managed<Gtk::Label>();
  label_->set_name("currency-text-label");
  label_->get_style_context()->add_class("tarvex-currency-text");
  label_->get_style_context()->add_class(options_.textClass.value_or("body-medium"));
  label_->set_xalign(options_.xalign);
  // GTK applies a line limit only to a label that both wraps and ellipsizes, so the three settings
  // belong together.
  if (options_.maxLines) {
    label_->set_line_wrap(true);
    label_->set_lines(*options_.maxLines);
    label_->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  useTabularFigures(*label_);
  add(*label_);
  // The press is claimed only while there is something to open; otherwise it passes on to whatever
  // contains this text.
  signal_button_press_event().connect([this](GdkEventButton*) { return clickable_; }, false);
  signal_button_release_event().connect(sigc::mem_fun(*this, &CurrencyText::onRelease), false);

  subscriptions_ += container.listen(
      baseCurrencyProvider,
      [this](const AsyncValue<std::optional<CurrencyViewModel>>& base) {
        const auto* value = base.valueOrNull();
        baseCode_ = baseCurrencyCode(value != nullptr ? *value : std::nullopt);
        refresh();
      },
      {}, true);
  subscriptions_ += followValueInto(container, currenciesStreamProvider, currencies_, [this] { refresh(); });
  // Draws the text with the fallback code even if neither subscription has delivered anything.
  refresh();
  show_all();
}

CurrencyText::~CurrencyText() = default;

void CurrencyText::setAmount(double amount) {
  amount_ = amount;
  refresh();
}

void CurrencyText::on_realize() {
  Gtk::EventBox::on_realize();
  // The cursor can be set only once the input window exists, so the part of refresh() skipped
  // until now is made up for here.
  refresh();
}

void CurrencyText::refresh() {
  label_->set_text(currencyAmountText(amount_, options_.prefix, options_.showCode, baseCode_));
  clickable_ = hasOtherCurrencies(currencies_, baseCode_);
  if (options_.showHint && clickable_)
    set_tooltip_text(std::string(currentL10n()->commonCurrencyDetails()));
  else
    set_has_tooltip(false);
  // The event box's input window carries the cursor.
  if (Glib::RefPtr<Gdk::Window> window = get_window(); window && get_realized()) {
    // With no visible window, get_window() is the parent's window, whose children may belong to
    // other widgets. The user data names each one's owner, so only this box's input window gets
    // the cursor; an empty cursor restores the inherited one.
    for (const auto& child : window->get_children()) {
      gpointer owner = nullptr;
      gdk_window_get_user_data(child->gobj(), &owner);
      if (owner != gobj()) continue;
      child->set_cursor(clickable_ ? Gdk::Cursor::create(get_display(), "pointer") : Glib::RefPtr<Gdk::Cursor>());
    }
  }
}

bool CurrencyText::onRelease(GdkEventButton* event) {
  if (!clickable_ || event->button != 1) return false;
  // The pop-over gets copies of the list and the amount, so later updates here don't alter a card
  // that is already open.
  lastPopover_ = CurrencyPopup::show(baseCode_, *this, currencies_, amount_, true, options_.clock);
  return true;
}

}  // namespace tarvex
