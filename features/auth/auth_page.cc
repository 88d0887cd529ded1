// SPDX-License-Identifier: MIT
#include "features/auth/auth_page.h"

#include <glibmm/main.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/layout/buttons.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/app_logo.h"
#include "presentation/auth/auth.h"
#include "presentation/forms/form_control.h"
#include "presentation/forms/form_validators.h"

namespace tarvex {

// Signs a user in with a name and password and reports the outcome through onLogin_. Submitting
// the password field or pressing the button calls signIn(), which starts the login on the notifier
// of signInProvider. The result returns through the subscription to onAuthState(). The login state
// lives in the provider and not in this page, so canSignIn() and refresh() read it there each
// time.
AuthPage::AuthPage(ProviderContainer& container, std::function<void(bool)> onLogin, std::function<void()> onBack)
    : AuthCardPage("auth", std::move(onBack)),
      container_(container),
      onLogin_(std::move(onLogin)),
      user_(std::make_shared<FormControl<std::string>>(std::nullopt,
                                                       std::vector{Validators::required<std::string>()})),
      password_(std::make_shared<FormControl<std::string>>(std::nullopt,
                                                           std::vector{Validators::required<std::string>()})) {
  auto l10n = currentL10n();
  auto* logo = Gtk::make_managed<AppLogo>(80, 80, ImageFit::contain);
  logo->set_name("auth-logo");
  logo->set_halign(Gtk::ALIGN_CENTER);
  card().pack_start(*logo, Gtk::PACK_SHRINK);

  auto* user = Gtk::make_managed<TarvexTextInput>(
      user_, TarvexTextInputOptions{.name = "auth-user", .label = std::string(l10n->sUsuario()),
                                    .action = TextInputAction::next, .autofocus = true});
  card().pack_start(*user, Gtk::PACK_SHRINK);
  auto* password = Gtk::make_managed<TarvexTextInput>(
      password_, TarvexTextInputOptions{.name = "auth-password",
                                        .label = std::string(l10n->sContrasena()),
                                        .isPassword = true,
                                        .onSubmitted = [this] { signIn(); },
                                        .action = TextInputAction::done});
  card().pack_start(*password, Gtk::PACK_SHRINK);

  submit_ = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.size = KitButtonSize::large, .width = KitButtonWidth::expand,
                          .label = std::string(l10n->sIngresar())},
      [this] { signIn(); });
  submit_->set_name("auth-submit");
  card().pack_start(*submit_, Gtk::PACK_SHRINK);

  subscriptions_ += user_->changes().listen([this](const FormControlChange&) { refresh(); });
  subscriptions_ += password_->changes().listen([this](const FormControlChange&) { refresh(); });
  subscriptions_ += container_.listen(signInProvider, [this](const AuthState& state) { onAuthState(state); });
  show_all();
  refresh();
}

AuthPage::~AuthPage() {
  // The listeners capture this and use submit_, so they are cancelled before any member goes. A
  // login still running is not tied to the page and carries on.
  WidgetLiveness(*this).end();
  subscriptions_.cancelAll();
}

bool AuthPage::canSignIn() const {
  return container_.read(signInProvider.notifier())->state().kind != AuthState::Kind::loading && user_->valid() &&
         password_->valid();
}

void AuthPage::refresh() {
  const bool loading = container_.read(signInProvider.notifier())->state().kind == AuthState::Kind::loading;
  submit_->setLoading(loading);
  // Loading makes canSignIn() false, yet the button then stays enabled in its loading look; the
  // check in signIn() is what stops a second login.
  submit_->setDisabled(!loading && !canSignIn());
}

void AuthPage::signIn() {
  // Submitting the password field bypasses the button, so the conditions are checked here too.
  if (!canSignIn()) return;
  auto auth = container_.read(signInProvider.notifier());
  // The names and password go exactly as typed.
  spawn(auth->login(user_->value().value_or(""), password_->value().value_or("")));
}

void AuthPage::onAuthState(const AuthState& state) {
  refresh();
  // A data state without a user, such as one with nobody signed in, only refreshes the button.
  if (state.kind == AuthState::Kind::data && state.user) {
    closeErrorSnackbars();  // a wrong password's notice does not follow into the shell
    const WidgetLiveness alive(*this);
    // The idle callback runs later, when the page may be gone. It therefore holds its own copy of
    // the function and the liveness token, and never reads a member.
    auto onLogin = onLogin_;
    // After the frame that shows the signed-in state.
    Glib::signal_idle().connect_once([alive, onLogin] {
      if (alive.alive() && onLogin) onLogin(true);
    });
  } else if (state.kind == AuthState::Kind::error) {
    // Taken before onLogin_(false), which may destroy the page; after that call no member, nor the
    // page as the snackbar's parent, may be used unless the token still reports it alive.
    const WidgetLiveness alive(*this);
    if (onLogin_) onLogin_(false);
    if (!alive.alive() || !state.error) return;
    showCaughtErrorSnackbar(*this, std::make_exception_ptr(*state.error), state.stackTrace);
  }
}

}  // namespace tarvex
