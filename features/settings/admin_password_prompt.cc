// SPDX-License-Identifier: MIT
#include "features/settings/admin_password_prompt.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Asks for an administrator's password, and optionally their name, in a small dialog and hands the
// typed text back to the awaiting coroutine, unchecked. Both public functions go through
// askCredentials and differ in whether a name field is built. The dialog's content and footer come
// from separate callbacks, so they share one CredentialFields: the content builder stores its
// entries there and the confirming handlers read them through typed(). A field that was not built
// reads as an empty string.
struct CredentialFields {
  Gtk::Entry* name = nullptr;
  Gtk::Entry* password = nullptr;
  BackupAdministrator typed() const {
    return BackupAdministrator{.name = name ? std::string(name->get_text()) : std::string(),
                               .password = password ? std::string(password->get_text()) : std::string()};
  }
};

// The administrator types their password (and, where nobody is signed in,
// their name); a restore's dialog also says what a backup holds.
Task<std::optional<BackupAdministrator>> askCredentials(Gtk::Widget& context, std::string prefix,
                                                        std::optional<std::string> warningText, bool askName) {
  const auto l10n = currentL10n();
  // Shared ownership, because the builders and the button handlers each keep their own copy and
  // can run while this coroutine is suspended.
  auto fields = std::make_shared<CredentialFields>();
  auto asking = showResponsiveDialog<BackupAdministrator>(
      context, std::string(l10n->settingsConfirmAdminPassword()),
      [fields, prefix, warningText, askName](const DialogHandle<BackupAdministrator>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        if (warningText) {
          auto* warning = Gtk::make_managed<Gtk::Label>(*warningText);
          warning->set_name("backup-hashes-warning");
          warning->set_xalign(0);
          warning->set_line_wrap(true);
          warning->set_max_width_chars(48);
          body->pack_start(*warning, Gtk::PACK_SHRINK);
        }
        if (askName) {
          auto* name = Gtk::make_managed<Gtk::Entry>();
          name->set_name(prefix + "-user");
          name->set_placeholder_text(std::string(l10n->sUsuario()));
          fields->name = name;
          body->pack_start(*name, Gtk::PACK_SHRINK);
        }
        auto* password = Gtk::make_managed<Gtk::Entry>();
        password->set_name(prefix + "-password");
        password->set_visibility(false);
        password->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
        password->set_placeholder_text(std::string(l10n->sContrasena()));
        // Enter here confirms exactly as the footer's button does, closing the dialog with both
        // fields as typed.
        password->signal_activate().connect([dialog, fields] { dialog.close(fields->typed()); });
        fields->password = password;
        // Enter in the name field only moves on to the password, so a half-filled form is not
        // submitted from there.
        if (fields->name) fields->name->signal_activate().connect([password] { password->grab_focus(); });
        body->pack_start(*password, Gtk::PACK_SHRINK);
        return body;
      },
      std::nullopt,
      [fields, prefix](const DialogHandle<BackupAdministrator>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        return makeDialogFooter({
            cancelDialogAction([dialog] { dialog.close(); }, prefix + "-cancel"),
            {.label = std::string(l10n->commonConfirm()),
             .onPressed = [dialog, fields] { dialog.close(fields->typed()); },
             .kind = TarvexDialogActionKind::primary,
             .icon = IconCodes::lock,
             .name = prefix + "-confirm"},
        });
      },
      DialogSize::small);
  // Focus goes to the name when it was asked for, otherwise to the password. If the content has
  // not been built by now both pointers are null and focus is left alone.
  if (Gtk::Entry* first = fields->name ? fields->name : fields->password) first->grab_focus();
  co_return co_await std::move(asking);
}

}  // namespace

Task<std::optional<std::string>> askAdministratorPassword(Gtk::Widget& context, std::string prefix,
                                                          std::optional<std::string> warningText) {
  auto asking = askCredentials(context, std::move(prefix), std::move(warningText), /*askName=*/false);
  std::optional<BackupAdministrator> typed = co_await std::move(asking);
  // Cancelling gives none, while confirming an empty field gives an empty string, so a caller can
  // tell the two apart.
  if (!typed) co_return std::nullopt;
  co_return std::move(typed->password);
}

Task<std::optional<BackupAdministrator>> askAdministratorCredentials(Gtk::Widget& context, std::string prefix) {
  return askCredentials(context, std::move(prefix), std::nullopt, /*askName=*/true);
}

}  // namespace tarvex
