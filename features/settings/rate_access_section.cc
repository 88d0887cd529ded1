// SPDX-License-Identifier: MIT
#include "features/settings/rate_access_section.h"

#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/buttons.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/text_style.h"
#include "presentation/forms/form_control.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

TarvexTextInput* rateAccessField(const std::string& name, std::string_view label, bool secret) {
  return Gtk::make_managed<TarvexTextInput>(
      std::make_shared<FormControl<std::string>>(),
      TarvexTextInputOptions{.name = name, .label = std::string(label), .isPassword = secret});
}

void rateAccessPlaceholder(TarvexTextInput& field, bool stored) {
  const auto l10n = currentL10n();
  field.entry()->set_placeholder_text(std::string(stored ? l10n->exchangeKeysStored() : l10n->exchangeKeysNotSet()));
}

}  // namespace

RateAccessSection::RateAccessSection(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), container_(container) {
  set_name("rate-access");
  const auto l10n = currentL10n();
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->exchangeKeysTitle()));
  title->set_xalign(0);
  applyTextStyle(*title, TextStyle::titleMedium);
  pack_start(*title, Gtk::PACK_SHRINK);
  key_ = rateAccessField("rate-access-key", l10n->exchangeKeysOpenExchangeRates(), true);
  token_ = rateAccessField("rate-access-token", l10n->exchangeKeysEltoque(), true);
  address_ = rateAccessField("rate-access-address", l10n->exchangeKeysRateFeed(), false);
  for (TarvexTextInput* field : {key_, token_, address_}) pack_start(*field, Gtk::PACK_SHRINK);
  auto* save = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.icon = IconCodes::save, .label = std::string(l10n->commonSave())},
      [this] { scope_.spawn(this->save()); });
  save->set_name("rate-access-save");
  save->set_halign(Gtk::ALIGN_END);
  pack_start(*save, Gtk::PACK_SHRINK);
  show_all();
  // Only an administrator sets what the device sends to the rate services.
  set_no_show_all(true);
  user_ = container_.listen(
      authProvider,
      [this](const std::optional<UserViewModel>& user) { set_visible(user && user->role == UserRole::admin); }, {},
      /*fireImmediately=*/true);
  scope_.spawn(load());
}

RateAccessSection::~RateAccessSection() { WidgetLiveness(*this).end(); }

void RateAccessSection::showStored(const RateAccessStored& stored) {
  rateAccessPlaceholder(*key_, stored.openExchangeRatesKey);
  rateAccessPlaceholder(*token_, stored.eltoqueToken);
  rateAccessPlaceholder(*address_, stored.rateFeedAddress);
}

Task<void> RateAccessSection::load() {
  WidgetLiveness liveness(*this);
  try {
    auto reading = storedRateAccess(container_);
    const RateAccessStored stored = co_await std::move(reading);
    if (liveness.alive()) showStored(stored);
  } catch (...) {
    showStepFailure(liveness);
  }
}

Task<void> RateAccessSection::save() {
  WidgetLiveness liveness(*this);
  try {
    auto saving = saveRateAccess(container_, RateAccessChange{.openExchangeRatesKey = key_->entry()->get_text(),
                                                              .eltoqueToken = token_->entry()->get_text(),
                                                              .rateFeedAddress = address_->entry()->get_text()});
    co_await std::move(saving);
    auto reading = storedRateAccess(container_);
    const RateAccessStored stored = co_await std::move(reading);
    if (!liveness.alive()) co_return;
    for (TarvexTextInput* field : {key_, token_, address_}) field->entry()->set_text("");
    showStored(stored);
    if (Gtk::Widget* shown = liveness.mounted())
      showTarvexSnackbar(*shown, std::string(currentL10n()->exchangeKeysSaved()), SnackbarVariant::success);
  } catch (const std::invalid_argument& refused) {  // the address is not https: nothing was stored
    if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, refused.what(), SnackbarVariant::error);
  } catch (...) {
    showStepFailure(liveness);
  }
}

}  // namespace tarvex
