// SPDX-License-Identifier: MIT
#include "features/settings/rate_access_section.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/dialogs/show_dialog.h"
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

// Lets an administrator enter, replace or remove three stored values for the rate services without
// showing them back. Building the section lays out the rows, follows the signed-in user for
// visibility and starts load, which learns only whether a value is stored. Each row keeps a stored
// and a cleared mark, and markCleared turns them into the placeholder and the remove button.
// askThenSave gathers entries and marks, asks first when something would be removed, and hands
// over to save, which writes, reads the marks back and empties the entries. The resetting_ flag
// keeps the code's own edits apart from typing.
std::string rateAccessPlaceholder(bool stored, bool cleared) {
  const auto l10n = currentL10n();
  if (cleared) return std::string(l10n->exchangeKeysWillBeRemoved());
  return std::string(stored ? l10n->exchangeKeysStored() : l10n->exchangeKeysNotSet());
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
  // The positions are fixed: showStored and askThenSave match flags, texts and labels to the rows
  // by index. The address alone is entered as readable text.
  pack_start(*fieldRow(fields_[0], "rate-access-key", l10n->exchangeKeysOpenExchangeRates(), true), Gtk::PACK_SHRINK);
  pack_start(*fieldRow(fields_[1], "rate-access-token", l10n->exchangeKeysEltoque(), true), Gtk::PACK_SHRINK);
  pack_start(*fieldRow(fields_[2], "rate-access-address", l10n->exchangeKeysRateFeed(), false), Gtk::PACK_SHRINK);
  auto* save = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.icon = IconCodes::save, .label = std::string(l10n->commonSave())}, [this] { askThenSave(); });
  save->set_name("rate-access-save");
  save->set_halign(Gtk::ALIGN_END);
  pack_start(*save, Gtk::PACK_SHRINK);
  show_all();
  // After show_all, so that the buttons start hidden; the no-show-all flag keeps a later show_all
  // from revealing them before markCleared does.
  for (Field& field : fields_) {
    field.clear->hide();
    field.clear->set_no_show_all(true);
  }
  // Only an administrator sets what the device sends to the rate services.
  set_no_show_all(true);
  // Fired at once, so the visibility is settled during construction; with no user signed in the
  // section stays hidden.
  user_ = container_.listen(
      authProvider,
      [this](const std::optional<UserViewModel>& user) { set_visible(user && user->role == UserRole::admin); }, {},
      /*fireImmediately=*/true);
  scope_.spawn(load());
}

// load, save and the dialog's answer ask for liveness before touching this widget; ending it here
// makes them stop.
RateAccessSection::~RateAccessSection() { WidgetLiveness(*this).end(); }

// The handlers keep a reference to the field, so it must live as long as the section; an element
// of fields_ does, since the array never moves its elements.
Gtk::Widget* RateAccessSection::fieldRow(Field& field, const std::string& name, std::string_view label, bool secret) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  field.input = Gtk::make_managed<TarvexTextInput>(
      std::make_shared<FormControl<std::string>>(),
      TarvexTextInputOptions{.name = name, .label = std::string(label), .isPassword = secret});
  row->pack_start(*field.input, Gtk::PACK_EXPAND_WIDGET);
  field.clear = flatIconButton(IconCodes::deleteOutline, name + "-clear",
                               std::string(currentL10n()->exchangeKeysClear()), {.centred = false});
  field.clear->set_valign(Gtk::ALIGN_START);
  field.clear->set_margin_top(22);  // beside the entry, under the field's label
  field.clear->signal_clicked().connect([this, &field] {
    resetting_ = true;
    field.input->entry()->set_text("");
    resetting_ = false;
    markCleared(field, true);
  });
  row->pack_start(*field.clear, Gtk::PACK_SHRINK);
  field.input->entry()->signal_changed().connect([this, &field] {
    if (resetting_) return;
    // Typing replaces what is stored; emptying the field again removes it.
    markCleared(field, field.stored && field.input->entry()->get_text().empty());
  });
  return row;
}

void RateAccessSection::markCleared(Field& field, bool cleared) {
  // A mark without a stored value would ask to remove nothing, so cleared implies stored. Example:
  // typing over a stored key passes false, deleting the text again passes true, and the
  // placeholder then says that the key will be removed.
  field.cleared = cleared && field.stored;
  field.input->entry()->set_placeholder_text(rateAccessPlaceholder(field.stored, field.cleared));
  field.clear->set_visible(field.stored && !field.cleared && field.input->entry()->get_text().empty());
}

void RateAccessSection::showStored(const RateAccessStored& stored) {
  const bool flags[] = {stored.openExchangeRatesKey, stored.eltoqueToken, stored.rateFeedAddress};
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i].stored = flags[i];
    // Drops a pending removal but leaves the entry's text alone, so what was typed while load was
    // waiting survives.
    markCleared(fields_[i], false);
  }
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

void RateAccessSection::askThenSave() {
  const auto l10n = currentL10n();
  // Text and mark of one field exclude each other, since typing takes the mark off; an untouched
  // field gives an empty text with a false mark.
  RateAccessChange change{.openExchangeRatesKey = fields_[0].input->entry()->get_text(),
                          .eltoqueToken = fields_[1].input->entry()->get_text(),
                          .rateFeedAddress = fields_[2].input->entry()->get_text(),
                          .removeOpenExchangeRatesKey = fields_[0].cleared,
                          .removeEltoqueToken = fields_[1].cleared,
                          .removeRateFeedAddress = fields_[2].cleared};
  const std::string_view labels[] = {l10n->exchangeKeysOpenExchangeRates(), l10n->exchangeKeysEltoque(),
                                     l10n->exchangeKeysRateFeed()};
  std::string removed;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i].cleared) continue;
    if (!removed.empty()) removed += ", ";
    removed += labels[i];
  }
  if (removed.empty()) {
    scope_.spawn(save(std::move(change)));
    return;
  }
  // Copied into the callback, because the answer can come after the section is gone.
  const WidgetLiveness alive(*this);
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->exchangeKeysRemoveTitle()),
                              .message = l10n->exchangeKeysRemoveMessage(removed),
                              .onConfirmed =
                                  [this, alive, change] {
                                    if (alive.alive()) scope_.spawn(save(change));
                                  },
                              .isDestructive = true,
                              .positiveButton = std::string(l10n->commonDelete()),
                              .positiveIcon = IconCodes::deleteOutline,
                          });
}

// The change is taken by value so that it lives in the coroutine while it is suspended.
Task<void> RateAccessSection::save(RateAccessChange change) {
  WidgetLiveness liveness(*this);
  try {
    auto saving = saveRateAccess(container_, std::move(change));
    co_await std::move(saving);
    auto reading = storedRateAccess(container_);
    const RateAccessStored stored = co_await std::move(reading);
    if (!liveness.alive()) co_return;
    // Without the flag, emptying an entry whose value is stored would count as the user asking for
    // its removal.
    resetting_ = true;
    for (Field& field : fields_) field.input->entry()->set_text("");
    resetting_ = false;
    showStored(stored);
    if (Gtk::Widget* shown = liveness.mounted())
      showTarvexSnackbar(*shown, std::string(currentL10n()->exchangeKeysSaved()), SnackbarVariant::success);
  } catch (const std::invalid_argument& refused) {  // the address is not https: nothing was stored
    // Entries and marks are left as they were, so the refused address can be corrected and saved
    // again.
    if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, refused.what(), SnackbarVariant::error);
  } catch (...) {
    showStepFailure(liveness);
  }
}

}  // namespace tarvex
