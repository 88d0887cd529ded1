// SPDX-License-Identifier: MIT
#include "features/admin/admin_debug_page.h"

#include <gtkmm/label.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/app_clipboard.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/layout/buttons.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/settings/admin_password_prompt.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/admin/demo_data_run.h"
#include "presentation/admin/factory_reset.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the administrator's page with two actions, generating demo data and deleting the stored
// data, and runs them as coroutines. A button press goes through confirmThen to generateDemo or
// deleteAll, and both leave the password question, the error message and the liveness checks to
// runAsAdministrator. Pages can go while a coroutine waits, so a widget pointer is used only after
// a fresh check. A successful demo run ends in showDemoPassword, which wipes its shared copy of
// the generated password when the dialog closes.
const ComponentCss adminDebugCss("admin-debug", R"(
box.admin-debug { background-color: @surface; }
.admin-debug-title { color: @on_surface; }
.admin-debug-explanation { color: @text_secondary; }
.admin-debug-password { font-family: monospace; }
)");

// Shown once: the page keeps no copy of it.
void showDemoPassword(Gtk::Widget& context, std::string password) {
  const auto l10n = currentL10n();
  // One shared string serves the label builder, the copy button and the closing task, so a single
  // wipe reaches each of them. Capturing the text by value would leave separate copies behind in
  // the callbacks.
  auto shown = std::make_shared<std::string>(std::move(password));
  auto dialog = showResponsiveDialog<bool>(
      context, std::string(l10n->settingsDemoPasswordTitle()),
      [shown](const DialogHandle<bool>&) -> Gtk::Widget* {
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        auto* message = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->settingsDemoPasswordMessage()));
        message->set_line_wrap(true);
        message->set_xalign(0);
        message->set_max_width_chars(48);
        // The label takes its own copy of the text, which the wipe below does not touch; it goes
        // with the widget.
        auto* value = Gtk::make_managed<Gtk::Label>(*shown);
        value->set_name("demo-password");
        value->set_selectable(true);
        value->get_style_context()->add_class("admin-debug-password");
        applyTextStyle(*value, TextStyle::titleLarge);
        body->pack_start(*message, Gtk::PACK_SHRINK);
        body->pack_start(*value, Gtk::PACK_SHRINK);
        return body;
      },
      std::nullopt,
      [shown, &context](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        return makeDialogFooter({
            {.label = std::string(l10n->settingsDemoPasswordCopy()),
             .onPressed =
                 [shown, &context] {
                   // Reads the shared string at the press, so it has to happen before the closing
                   // task overwrites it. The context is captured by reference and must still exist
                   // when the button is pressed.
                   spawn(appClipboard()->setText(*shown));
                   showTarvexSnackbar(context, std::string(currentL10n()->settingsDemoPasswordCopied()),
                                      SnackbarVariant::success);
                 },
             .kind = TarvexDialogActionKind::secondary,
             .icon = IconCodes::copy,
             .name = "demo-password-copy"},
            {.label = std::string(l10n->commonAccept()),
             .onPressed = [dialog] { dialog.close(true); },
             .kind = TarvexDialogActionKind::primary,
             .icon = IconCodes::check,
             .name = "demo-password-close"},
        });
      },
      DialogSize::small);
  // The lambda captures nothing and takes the dialog task and the secret as parameters. Parameters
  // are moved into the coroutine's frame, whereas captures would stay in the temporary lambda,
  // which is gone after this statement while the coroutine still waits.
  spawn([](Task<std::optional<bool>> closing, std::shared_ptr<std::string> secret) -> Task<void> {
    co_await std::move(closing);
    // Overwrites the characters in place and keeps the length: a password of 12 characters becomes
    // 12 zero characters. Clearing the string would only change its length and leave most of the
    // old characters in memory.
    secret->assign(secret->size(), '\0');
  }(std::move(dialog), shown));
}

/// Asks the administrator's password over the page, then runs `step` with it.
/// Gives the page when it is still shown after the step succeeded; a failed
/// step is shown there with `failureText` and gives nullptr, as do a cancelled
/// question and a page that went.
Task<Gtk::Widget*> runAsAdministrator(WidgetLiveness liveness, const char* prompt,
                                      std::function<Task<void>(std::string)> step,
                                      std::string (*failureText)(const AppLocalizations&)) {
  // The page is looked up anew around each wait, because it can be destroyed while this coroutine
  // is suspended. A pointer from before a co_await must not be used after it.
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return nullptr;
  auto asking = askAdministratorPassword(*mounted, prompt, std::nullopt);
  std::optional<std::string> adminPassword = co_await std::move(asking);
  // Covers a cancelled question and a page that went meanwhile. In both cases the step has not
  // started, so nothing has been changed.
  if (!adminPassword || liveness.mounted() == nullptr) co_return nullptr;
  // The exception is stored so that success and failure pass the same page check below. If the
  // page has gone, the failure is dropped without a message, since there is no widget left to show
  // it on.
  std::exception_ptr failure;
  try {
    // The step is a by-value parameter and so lives in this coroutine's frame. That keeps the
    // captures of the lambda coroutines passed by the callers alive until they finish.
    co_await step(std::move(*adminPassword));
  } catch (...) {
    failure = std::current_exception();
  }
  mounted = liveness.mounted();
  if (mounted == nullptr) co_return nullptr;
  if (failure) {
    showErrorSnackbar(*mounted, failureText(*currentL10n()), failure);
    co_return nullptr;
  }
  co_return mounted;
}

// The step has no result of its own, so it leaves the generated password in a local variable
// captured by reference. That is sound because this coroutine stays suspended, with its frame
// intact, until runAsAdministrator returns.
Task<void> generateDemo(ProviderContainer& container, WidgetLiveness liveness) {
  std::optional<std::string> password;
  Gtk::Widget* mounted = co_await runAsAdministrator(
      std::move(liveness), "demo-admin",
      [&container, &password](std::string adminPassword) -> Task<void> {
        auto running = container.read(demoDataRunProvider.notifier())->run(std::move(adminPassword));
        password = co_await std::move(running);
      },
      [](const AppLocalizations& l10n) { return std::string(l10n.sErrorGenerandoMockData()); });
  if (mounted == nullptr || !password) co_return;  // no password: a run was already going
  // Nothing is awaited between the page check and these two calls, so the pointer stays usable for
  // both. An added co_await here would need another liveness check.
  showTarvexSnackbar(*mounted, std::string(currentL10n()->sMockDataGeneradaExitosamente()), SnackbarVariant::success);
  showDemoPassword(*mounted, std::move(*password));
}

// Follows the same path as generateDemo but has no result to show, so a non-null page is enough to
// report success. A null page means cancelled, failed with its message already shown, or gone.
Task<void> deleteAll(ProviderContainer& container, WidgetLiveness liveness) {
  Gtk::Widget* mounted = co_await runAsAdministrator(
      std::move(liveness), "delete-all-admin",
      [&container](std::string adminPassword) -> Task<void> {
        auto resetting = container.read(factoryResetProvider.notifier())->run(std::move(adminPassword));
        co_await std::move(resetting);
      },
      [](const AppLocalizations& l10n) { return std::string(l10n.sErrorEliminandoData()); });
  if (mounted != nullptr)
    showTarvexSnackbar(*mounted, std::string(currentL10n()->sDataEliminadaExitosamente()), SnackbarVariant::success);
}

}  // namespace

// The container is kept by reference and used again when an action is confirmed, so it must
// outlive the page and the runs started from it.
AdminDebugPage::AdminDebugPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("admin-debug-page");
  // Pushed over the shell: the page paints its own surface and has its way
  // back besides Escape.
  get_style_context()->add_class("admin-debug");
  const auto l10n = currentL10n();
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar->set_margin_start(8);
  bar->set_margin_top(8);
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sHerramientasDeDesarrollo()));
  title->set_name("admin-debug-title");
  title->set_xalign(0);
  title->get_style_context()->add_class("admin-debug-title");
  applyTextStyle(*title, TextStyle::titleLarge);
  bar->pack_start(*navigatorBackButton("admin-debug-back"), Gtk::PACK_SHRINK);
  bar->pack_start(*title, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_border_width(24);
  auto* explanation = Gtk::make_managed<Gtk::Label>(std::string(l10n->sAccionesParaGenerarDatosDePruebaYGestionar()));
  explanation->set_name("admin-debug-explanation");
  explanation->set_xalign(0);
  explanation->set_line_wrap(true);
  explanation->get_style_context()->add_class("admin-debug-explanation");
  // Side by side at their own width.
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_halign(Gtk::ALIGN_START);
  auto* generate = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.icon = IconCodes::coffee, .label = std::string(l10n->sGenerarMockData())},
      [this] {
        // The texts are fetched again at the press, so the question uses the localization current
        // then and not the one the page was built with.
        const auto l10n = currentL10n();
        confirmThen(std::string(l10n->sGenerarMockData()),
                    std::string(l10n->sAccionesParaGenerarDatosDePruebaYGestionar()),
                    std::string(l10n->sGenerarMockData()), IconCodes::coffee, &generateDemo);
      });
  generate->set_name("generate-demo-data");
  // Takes the same route as the button beside it, with a question that warns of the loss and a
  // confirm label that differs from the title.
  auto* remove = Gtk::make_managed<TarvexDeleteButton>(
      TarvexButtonOptions{.icon = IconCodes::deleteForever, .label = std::string(l10n->sEliminarTodaLaData())},
      [this] {
        const auto l10n = currentL10n();
        confirmThen(std::string(l10n->sEliminarTodaLaData()),
                    std::string(l10n->sEstasSeguroEstaAccionEliminaraTodosLosDatos()),
                    std::string(l10n->sEliminarTodo()), IconCodes::deleteForever, &deleteAll);
      });
  remove->set_name("delete-all-data");
  buttons->pack_start(*generate, Gtk::PACK_SHRINK);
  buttons->pack_start(*remove, Gtk::PACK_SHRINK);
  body->pack_start(*explanation, Gtk::PACK_SHRINK);
  body->pack_start(*buttons, Gtk::PACK_SHRINK);
  pack_start(*bar, Gtk::PACK_SHRINK);
  pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The action is a plain function pointer and carries no state; the container and a liveness handle
// for the page are supplied only on confirmation. The task is spawned without being stored in the
// page, which is why the actions check liveness themselves. Both actions get the destructive
// styling.
void AdminDebugPage::confirmThen(std::string title, std::string message, std::string confirm, int icon,
                                 AdminRun run) {
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::move(title),
                              .message = std::move(message),
                              .onConfirmed = [this, run] { spawn(run(container_, WidgetLiveness(*this))); },
                              .isDestructive = true,
                              .negativeButton = std::nullopt,
                              .positiveButton = std::move(confirm),
                              .positiveIcon = icon,
                          });
}

}  // namespace tarvex
