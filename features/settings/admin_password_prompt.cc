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

// The administrator types their password again; a restore's dialog also
// says what a backup holds. Widgets are named "<prefix>-password",
// "<prefix>-confirm" and "<prefix>-cancel".
Task<std::optional<std::string>> askAdministratorPassword(Gtk::Widget& context, std::string prefix,
                                                          std::optional<std::string> warningText) {
  const auto l10n = currentL10n();
  auto entry = std::make_shared<Gtk::Entry*>(nullptr);
  auto asking = showResponsiveDialog<std::string>(
      context, std::string(l10n->settingsConfirmAdminPassword()),
      [entry, prefix, warningText](const DialogHandle<std::string>& dialog) -> Gtk::Widget* {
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
        auto* password = Gtk::make_managed<Gtk::Entry>();
        password->set_name(prefix + "-password");
        password->set_visibility(false);
        password->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
        password->set_placeholder_text(std::string(l10n->sContrasena()));
        password->signal_activate().connect([dialog, password] { dialog.close(password->get_text()); });
        *entry = password;
        body->pack_start(*password, Gtk::PACK_SHRINK);
        return body;
      },
      std::nullopt,
      [entry, prefix](const DialogHandle<std::string>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        return makeDialogFooter({
            cancelDialogAction([dialog] { dialog.close(); }, prefix + "-cancel"),
            {.label = std::string(l10n->commonConfirm()),
             .onPressed = [dialog, entry] { dialog.close(*entry ? (*entry)->get_text() : Glib::ustring()); },
             .kind = TarvexDialogActionKind::primary,
             .icon = IconCodes::lock,
             .name = prefix + "-confirm"},
        });
      },
      DialogSize::small);
  if (*entry) (*entry)->grab_focus();
  co_return co_await std::move(asking);
}

}  // namespace tarvex
