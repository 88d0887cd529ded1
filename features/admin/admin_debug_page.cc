// SPDX-License-Identifier: MIT
#include "features/admin/admin_debug_page.h"

#include <gtkmm/label.h>

#include <exception>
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
#include "presentation/admin/demo_data_run.h"
#include "presentation/admin/factory_reset.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

const ComponentCss adminDebugCss("admin-debug", R"(
.admin-debug-explanation { color: @text_secondary; }
.admin-debug-password { font-family: monospace; }
)");

// Shown once: the page keeps no copy of it.
void showDemoPassword(Gtk::Widget& context, std::string password) {
  const auto l10n = currentL10n();
  auto shown = std::make_shared<std::string>(std::move(password));
  auto dialog = showResponsiveDialog<bool>(
      context, std::string(l10n->settingsDemoPasswordTitle()),
      [shown](const DialogHandle<bool>&) -> Gtk::Widget* {
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        auto* message = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->settingsDemoPasswordMessage()));
        message->set_line_wrap(true);
        message->set_xalign(0);
        message->set_max_width_chars(48);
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
  spawn([](Task<std::optional<bool>> closing, std::shared_ptr<std::string> secret) -> Task<void> {
    co_await std::move(closing);
    secret->assign(secret->size(), '\0');
  }(std::move(dialog), shown));
}

Task<void> generateDemo(ProviderContainer& container, WidgetLiveness liveness) {
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  auto asking = askAdministratorPassword(*mounted, "demo-admin", std::nullopt);
  std::optional<std::string> adminPassword = co_await std::move(asking);
  if (!adminPassword || liveness.mounted() == nullptr) co_return;
  std::optional<std::string> password;
  std::exception_ptr failure;
  try {
    auto running = container.read(demoDataRunProvider.notifier())->run(std::move(*adminPassword));
    password = co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  const auto l10n = currentL10n();
  if (failure) {
    showErrorSnackbar(*mounted, std::string(l10n->sErrorGenerandoMockData()), failure);
    co_return;
  }
  if (!password) co_return;  // a run was already going
  showTarvexSnackbar(*mounted, std::string(l10n->sMockDataGeneradaExitosamente()), SnackbarVariant::success);
  showDemoPassword(*mounted, std::move(*password));
}

Task<void> deleteAll(ProviderContainer& container, WidgetLiveness liveness) {
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  auto asking = askAdministratorPassword(*mounted, "delete-all-admin", std::nullopt);
  std::optional<std::string> adminPassword = co_await std::move(asking);
  if (!adminPassword || liveness.mounted() == nullptr) co_return;
  std::exception_ptr failure;
  try {
    auto resetting = container.read(factoryResetProvider.notifier())->run(std::move(*adminPassword));
    co_await std::move(resetting);
  } catch (...) {
    failure = std::current_exception();
  }
  mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  const auto l10n = currentL10n();
  if (failure) {
    showErrorSnackbar(*mounted, std::string(l10n->sErrorEliminandoData()), failure);
  } else {
    showTarvexSnackbar(*mounted, std::string(l10n->sDataEliminadaExitosamente()), SnackbarVariant::success);
  }
}

}  // namespace

AdminDebugPage::AdminDebugPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container) {
  set_name("admin-debug-page");
  set_border_width(24);
  const auto l10n = currentL10n();
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sHerramientasDeDesarrollo()));
  title->set_xalign(0);
  applyTextStyle(*title, TextStyle::titleLarge);
  auto* explanation = Gtk::make_managed<Gtk::Label>(std::string(l10n->sAccionesParaGenerarDatosDePruebaYGestionar()));
  explanation->set_xalign(0);
  explanation->set_line_wrap(true);
  explanation->get_style_context()->add_class("admin-debug-explanation");
  // Side by side at their own width.
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_halign(Gtk::ALIGN_START);
  auto* generate = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.icon = IconCodes::coffee, .label = std::string(l10n->sGenerarMockData())},
      [this] { confirmGenerate(); });
  generate->set_name("generate-demo-data");
  auto* remove = Gtk::make_managed<TarvexDeleteButton>(
      TarvexButtonOptions{.icon = IconCodes::deleteForever, .label = std::string(l10n->sEliminarTodaLaData())},
      [this] { confirmDelete(); });
  remove->set_name("delete-all-data");
  buttons->pack_start(*generate, Gtk::PACK_SHRINK);
  buttons->pack_start(*remove, Gtk::PACK_SHRINK);
  pack_start(*title, Gtk::PACK_SHRINK);
  pack_start(*explanation, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
}

void AdminDebugPage::confirmGenerate() {
  const auto l10n = currentL10n();
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sGenerarMockData()),
                              .message = std::string(l10n->sAccionesParaGenerarDatosDePruebaYGestionar()),
                              .onConfirmed = [this] { spawn(generateDemo(container_, WidgetLiveness(*this))); },
                              .isDestructive = true,
                              .negativeButton = std::nullopt,
                              .positiveButton = std::string(l10n->sGenerarMockData()),
                              .positiveIcon = IconCodes::coffee,
                          });
}

void AdminDebugPage::confirmDelete() {
  const auto l10n = currentL10n();
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEliminarTodaLaData()),
                              .message = std::string(l10n->sEstasSeguroEstaAccionEliminaraTodosLosDatos()),
                              .onConfirmed = [this] { spawn(deleteAll(container_, WidgetLiveness(*this))); },
                              .isDestructive = true,
                              .negativeButton = std::nullopt,
                              .positiveButton = std::string(l10n->sEliminarTodo()),
                              .positiveIcon = IconCodes::deleteForever,
                          });
}

}  // namespace tarvex
