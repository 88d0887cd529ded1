// SPDX-License-Identifier: MIT
#include "features/working_turn/open_working_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/working_turn/turn_dialog_submit.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/current_working_turn.h"
#include "repositories/settings/app_setting_values.h"
#include "repositories/settings/app_settings_stream_provider.h"

namespace tarvex {
namespace {

// Asks for the opening cash and optional notes, then opens a turn with them. The two controls are
// the shared state: the inputs edit them, the form validates them and the tracker compares them
// with their starting values. Each new fixed fund from the settings goes through prefill and moves
// that starting point. The submit button and the cash field's submit both lead to submitIfValid,
// which schedules submit for a valid form; finishTurnDialog then awaits the opening and closes the
// dialog.
class OpenTurnBody : public Gtk::Box {
 public:
  OpenTurnBody(ProviderContainer& container, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), container_(container), dialog_(std::move(dialog)) {
    set_name("open-turn");
    const auto l10n = currentL10n();
    form_->add("initialCash", cash_);
    form_->add("notes", notes_);
    tracker_ = DirtyTracker::forForm(form_);
    auto* intro = Gtk::make_managed<Gtk::Label>(std::string(l10n->sIngresaElDineroInicialEnCaja()));
    intro->set_xalign(0);
    pack_start(*intro, Gtk::PACK_SHRINK);
    auto* cash = Gtk::make_managed<TarvexNumberInput>(
        cash_, TarvexNumberInputOptions{.name = "open-turn-cash",
                                        .label = std::string(l10n->sDineroInicial()),
                                        .onSubmitted = [this] { submitIfValid(); }});
    pack_start(*cash, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   notes_, TarvexTextInputOptions{.name = "open-turn-notes", .label = std::string(l10n->sNotas()),
                                                  .lines = 3}),
               Gtk::PACK_SHRINK);
    // The footer has to exist before the two listeners below: refreshFooter dereferences it, and a
    // prefill changes the cash control.
    footer_ = Gtk::make_managed<TarvexDialogFooter>(actions());
    // Only the cash is watched, because the notes carry no validators and so cannot change the
    // form's validity.
    changes_ = cash_->changes().listen([this](const FormControlChange&) { refreshFooter(); });
    settings_ = container_.listen(
        appSettingsStreamProvider,
        [this](const AsyncValue<SettingsMap>& settings) {
          // Settings without a value, still loading or failed, leave the form as it is, so an
          // amount can be typed without waiting for them.
          if (const SettingsMap* values = settings.valueOrNull()) prefill(fixedFundOf(*values));
        },
        {}, true);
    cash->entry().grab_focus();
  }

  // The body builds the footer because its buttons act on the form, but the dialog's frame places
  // it.
  Gtk::Widget& footer() { return *footer_; }
  bool isDirty() const { return tracker_->isDirty(); }

 private:
  // A fund that arrives, or changes, while the dialog is open becomes the
  // form's new starting point; the same fund again changes nothing.
  void prefill(std::optional<double> fund) {
    // With a fund of 500 and 620 typed, another settings event with 500 returns here and the 620
    // stays. One with 700 goes on and replaces both the cash and the notes.
    if (prefilled_ && fund == fund_) return;
    prefilled_ = true;
    fund_ = fund;
    cash_->setValue(fund);
    notes_->setValue(std::string());
    // Comes after both writes, so the values just set become the baseline and the form does not
    // count as edited.
    tracker_->reset();
  }

  // The primary action follows the form's validity in place.
  void refreshFooter() { footer_->setActionDisabled("open-turn-submit", !form_->valid()); }

  // The cash starts empty and is required, so the submit button starts disabled. Its name is the
  // key refreshFooter uses to find it, and the two must stay equal.
  std::vector<TarvexDialogAction> actions() {
    const auto l10n = currentL10n();
    return {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "open-turn-cancel"),
            TarvexDialogAction{.label = std::string(l10n->sAbrirTurno()),
                               .onPressed = [this] { submitIfValid(); },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::playArrow,
                               .disabled = !form_->valid(),
                               .name = "open-turn-submit"}};
  }

  void submitIfValid() {
    // The cash field can submit while the button is disabled, so validity is checked again;
    // touching the controls lets their errors show.
    if (!form_->valid()) {
      form_->markAllAsTouched();
      return;
    }
    // Submit starts from the main loop's idle phase, once the button or entry handler that led
    // here has returned.
    Glib::signal_idle().connect_once([this] { scope_.spawn(submit()); });
  }

  // Not a coroutine itself: it reads the controls and calls openTurn when called, then hands back
  // the task of finishTurnDialog.
  Task<void> submit() {
    const double cash = cash_->value().value_or(0);
    std::optional<std::string> notes = notes_->value();
    // Notes left blank are passed on as no notes, not as an empty text.
    if (notes && notes->empty()) notes.reset();
    auto opening = container_.read(currentWorkingTurnProvider.notifier())->openTurn(cash, std::move(notes));
    return finishTurnDialog(*this, std::move(opening), tracker_, dialog_,
                            std::string(currentL10n()->sTurnoAbiertoExitosamente()));
  }

  ProviderContainer& container_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<double>> cash_ = std::make_shared<FormControl<double>>(
      std::nullopt, std::vector<FormValidator<double>>{Validators::required<double>(), Validators::min<double>(0)});
  std::shared_ptr<FormControl<std::string>> notes_ = std::make_shared<FormControl<std::string>>(std::string());
  std::shared_ptr<FormGroup> form_ = std::make_shared<FormGroup>();
  std::shared_ptr<DirtyTracker> tracker_;
  TarvexDialogFooter* footer_ = nullptr;
  // Tells "no settings yet" from "settings without a fund", since fund_ is empty in both cases.
  bool prefilled_ = false;
  std::optional<double> fund_;
  Subscription changes_;
  Subscription settings_;
  // Declared last and so destroyed first, while the controls, the tracker and the dialog handle
  // are still alive.
  AsyncScope scope_;
};

}  // namespace

Task<std::optional<bool>> OpenWorkingDialog::show(Gtk::Widget& context, ProviderContainer& container) {
  const std::string title(currentL10n()->sAbrirTurno());
  return showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<OpenTurnBody>(container, handle);
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return body->isDirty(); }, *body);
    return makeResponsiveDialog(title, std::nullopt, *guard, &body->footer(), DialogSize::large, true);
  });
}

}  // namespace tarvex
