// SPDX-License-Identifier: MIT
#include "features/common/currency/base_currency_field.h"

#include <glibmm/main.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_popover.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "presentation/currency/currency_equivalence.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/currencies/currency_providers.h"

namespace tarvex {

CurrencyEquivalentsButton::CurrencyEquivalentsButton(ProviderContainer& container, const std::string& name)
    : container_(container) {
  set_name(name);
  set_relief(Gtk::RELIEF_NONE);
  set_valign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<IconGlyph>(IconCodes::currencyExchange, 20);
  glyph->show();  // the button stays out of show_all(), its glyph with it
  add(*glyph);
  const std::string tooltip(currentL10n()->sVerEquivalenciasEnOtrasMonedas());
  set_tooltip_text(tooltip);
  setAccessibleName(*this, tooltip);
  set_no_show_all(true);
  signal_clicked().connect([this] {
    if (field_ == nullptr) return;
    const std::optional<double> amount = value_ ? value_() : std::nullopt;
    card_ = CurrencyPopup::show(baseCurrencyCode(base_), *field_, currencies_, amount.value_or(0));
  });
}

CurrencyEquivalentsButton::~CurrencyEquivalentsButton() {
  // Taken out once the current teardown is over: a window being destroyed is
  // walking its overlay's layers, the pop-over among them, and a layer
  // removed from under that walk leaves it on freed memory. A pop-over that
  // went with its overlay has told its entry already.
  if (card_ && card_->isInserted()) Glib::signal_idle().connect_once([card = card_] { card->remove(); });
}

void CurrencyEquivalentsButton::bind(TarvexNumberInput& field, std::function<std::optional<double>()> value) {
  field_ = &field;
  value_ = std::move(value);
  watches_ += container_.listen(
      baseCurrencyProvider,
      [this](const AsyncValue<std::optional<CurrencyViewModel>>& base) {
        if (!base.hasValue()) return;
        base_ = base.value();
        render();
      },
      {}, /*fireImmediately=*/true);
  watches_ += container_.listen(
      currenciesStreamProvider,
      [this](const AsyncValue<std::vector<CurrencyViewModel>>& all) {
        currencies_ = all.hasValue() ? all.value() : std::vector<CurrencyViewModel>{};
        render();
      },
      {}, /*fireImmediately=*/true);
}

void CurrencyEquivalentsButton::render() {
  // The field keeps the symbol it was made with until a base currency is known.
  if (base_ && !base_->symbol.empty()) field_->setPrefix(base_->symbol);
  set_visible(hasOtherCurrencies(currencies_, baseCurrencyCode(base_)));
}

}  // namespace tarvex
