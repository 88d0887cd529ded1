// SPDX-License-Identifier: MIT
#include "features/auth/admin_setup_page.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/layout/buttons.h"
#include "presentation/auth/admin_setup_state.h"
#include "presentation/forms/form_control.h"
#include "presentation/forms/form_validators.h"

namespace tarvex {

namespace {

// Builds the form that creates the first administrator and follows the creation to its end.
// Changes in the three controls lead to refresh(), which sets the button from their validity and
// the notifier's state. The button, or submitting the confirmation field, calls submit(), which
// starts createAdmin() in scope_. The resulting states come back through the stream to onState(),
// which reports to onSetup_ and shows an error.
Gtk::Label* newLabel(const char* name, const char* cssClass, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->get_style_context()->add_class(cssClass);
  label->set_line_wrap(true);
  label->set_xalign(0.5);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  return label;
}

// Makes a new control on each call, so the password and its confirmation never share a value. Both
// start unset and hence invalid, which keeps the button disabled at first.
std::shared_ptr<FormControl<std::string>> requiredText() {
  return std::make_shared<FormControl<std::string>>(std::nullopt, std::vector{Validators::required<std::string>()});
}

}  // namespace

AdminSetupPage::AdminSetupPage(ProviderContainer& container, std::function<void(bool)> onSetup,
                               std::function<void()> onBack)
    : AuthCardPage("admin-setup", std::move(onBack)),
      onSetup_(std::move(onSetup)),
      setup_(std::make_shared<AdminSetupNotifier>(container)),
      name_(std::make_shared<FormControl<std::string>>(
          std::nullopt, std::vector{Validators::required<std::string>(), Validators::maxLength()})),
      password_(requiredText()),
      confirmation_(requiredText()) {
  confirmation_->setValidators(
      {Validators::required<std::string>(), Validators::mustMatch<std::string>(password_)});
  // The confirmation's validity also depends on the other field. With "abc" in both, changing the
  // password to "abcd" must make the confirmation invalid although nobody edited it.
  confirmation_->revalidateOnChangesOf(*password_);

  auto l10n = currentL10n();
  card().pack_start(*newLabel("admin-setup-title", "auth-title", std::string(l10n->sConfiguracionInicial())),
                    Gtk::PACK_SHRINK);
  card().pack_start(
      *newLabel("admin-setup-subtitle", "auth-subtitle", std::string(l10n->sCreaElUsuarioAdministrador())),
      Gtk::PACK_SHRINK);
  card().pack_start(*Gtk::make_managed<TarvexTextInput>(
                        name_, TarvexTextInputOptions{.name = "admin-setup-name",
                                                      .label = std::string(l10n->sNombreDeUsuario()),
                                                      .action = TextInputAction::next,
                                                      .autofocus = true}),
                    Gtk::PACK_SHRINK);
  card().pack_start(*Gtk::make_managed<TarvexTextInput>(
                        password_, TarvexTextInputOptions{.name = "admin-setup-password",
                                                          .label = std::string(l10n->sContrasena()),
                                                          .isPassword = true,
                                                          .action = TextInputAction::next}),
                    Gtk::PACK_SHRINK);
  card().pack_start(*Gtk::make_managed<TarvexTextInput>(
                        confirmation_, TarvexTextInputOptions{.name = "admin-setup-confirm",
                                                              .label = std::string(l10n->sConfirmarContrasena()),
                                                              .isPassword = true,
                                                              .onSubmitted = [this] { submit(); },
                                                              .action = TextInputAction::done}),
                    Gtk::PACK_SHRINK);
  submit_ = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.size = KitButtonSize::large, .width = KitButtonWidth::expand,
                          .label = std::string(l10n->sCrearAdministrador())},
      [this] { submit(); });
  submit_->set_name("admin-setup-submit");
  card().pack_start(*submit_, Gtk::PACK_SHRINK);

  // Serves both password fields, since editing either can break the match. With "abcd" and "ab",
  // the confirmation is marked as touched at once; an unset confirmation is left alone, so no
  // error shows before the user has typed there.
  auto changed = [this](const FormControlChange&) {
    // A differing confirmation shows its error at once.
    if (confirmation_->value().has_value() && !confirmation_->valid() && !confirmation_->touched())
      confirmation_->markAsTouched();
    refresh();
  };
  subscriptions_ += name_->changes().listen([this](const FormControlChange&) { refresh(); });
  subscriptions_ += password_->changes().listen(changed);
  subscriptions_ += confirmation_->changes().listen(changed);
  subscriptions_ += setup_->stream().listen([this](const AdminSetupState& state) { onState(state); });
  show_all();
  refresh();
}

AdminSetupPage::~AdminSetupPage() {
  // The callbacks capture this, so liveness and subscriptions end here, while the controls and the
  // button they use still exist.
  WidgetLiveness(*this).end();
  subscriptions_.cancelAll();
}

bool AdminSetupPage::formValid() const { return name_->valid() && password_->valid() && confirmation_->valid(); }

// During loading the button is not disabled but shows its loading look; submit() itself refuses a
// second creation. Otherwise it is disabled exactly when the form is invalid.
void AdminSetupPage::refresh() {
  const bool loading = setup_->state().kind == AdminSetupState::Kind::loading;
  submit_->setLoading(loading);
  submit_->setDisabled(!loading && !formValid());
}

void AdminSetupPage::submit() {
  // Repeats the button's conditions because submitting the confirmation field gets here without
  // passing through the button.
  if (!formValid() || setup_->state().kind == AdminSetupState::Kind::loading) return;
  // The name and password go exactly as typed; the confirmation only validates.
  scope_.spawn(setup_->createAdmin(name_->value().value_or(""), password_->value().value_or("")));
}

void AdminSetupPage::onState(const AdminSetupState& state) {
  // An idle state counts as success further down, so handling a replayed one would report an
  // administrator that nobody has created.
  if (!sawFirstState_) {  // the stream replays the state held when listening
    sawFirstState_ = true;
    return;
  }
  refresh();
  // Taken before onSetup_ runs, because the callback may close and destroy this page.
  const WidgetLiveness alive(*this);
  switch (state.kind) {
    case AdminSetupState::Kind::loading: return;
    // After the first state has been skipped, idle means that a creation has finished without
    // error.
    case AdminSetupState::Kind::idle:
      if (onSetup_) onSetup_(true);
      return;
    case AdminSetupState::Kind::error:
      if (onSetup_) onSetup_(false);
      // The caller hears of the failure first; the snackbar needs this widget and is shown only if
      // it survived that call.
      if (alive.alive()) showCaughtErrorSnackbar(*this, state.error, state.stackTrace);
      return;
  }
}

}  // namespace tarvex
