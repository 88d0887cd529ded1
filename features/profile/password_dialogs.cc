// SPDX-License-Identifier: MIT
#include "features/profile/password_dialogs.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/show_snackbar.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/profile/password_change.h"

namespace tarvex {
namespace {

using TextControl = FormControl<std::string>;

// The fields, their tracker and the save of one dialog.
class PasswordBody : public Gtk::Box {
 public:
  // Builds two or three password inputs, each with its own control in the form group and in
  // controls_. The order of the fields list is a contract with save, which reads the controls by
  // position.
  PasswordBody(ProviderContainer& container, std::string userId, bool own, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        userId_(std::move(userId)),
        own_(own),
        dialog_(std::move(dialog)) {
    set_name(own ? "own-password" : "other-password");
    const auto l10n = currentL10n();
    std::vector<std::pair<std::string, std::string>> fields;
    // This extra field shifts the positions: for one's own password 0 is the current, 1 the new
    // and 2 the confirmation, while for another user 0 is the new and 1 the confirmation.
    if (own) fields.emplace_back("password-current", std::string(l10n->sContrasenaActual()));
    fields.emplace_back("password-new", std::string(l10n->sNuevaContrasena()));
    fields.emplace_back("password-confirm",
                        std::string(own ? l10n->sConfirmarNuevaContrasena() : l10n->sConfirmarContrasena2()));
    for (const auto& [name, label] : fields) {
      auto control = std::make_shared<TextControl>(std::string());
      form_->add(name, control);
      controls_.push_back(control);
      // The control has already been added to controls_, so the size is 1 only for the first
      // field, and that one gets the focus.
      pack_start(*Gtk::make_managed<TarvexTextInput>(
                     control, TarvexTextInputOptions{.name = name, .label = label, .isPassword = true,
                                                     .action = TextInputAction::next, .autofocus = controls_.size() == 1}),
                 Gtk::PACK_SHRINK);
    }
    // Created once all fields are in the group and still empty, so the untouched dialog is the
    // state that changes are measured against.
    tracker_ = DirtyTracker::forForm(form_);
  }

  bool isDirty() const { return tracker_->isDirty(); }
  void startSave() { scope_.spawn(save()); }

 private:
  // An absent value reads as an empty string. The index is checked, so a position beyond the
  // fields throws.
  std::string text(std::size_t index) const { return controls_.at(index)->value().value_or(""); }

  // Checks the input, sends the change and closes the dialog only on success. After a problem or a
  // refusal it returns early, so the dialog stays open with what was typed.
  Task<void> save() {
    WidgetLiveness liveness(*this);
    std::string password;
    PasswordInputProblem problem;
    if (own_) {
      problem = checkOwnPasswordInput(text(0), text(1), text(2));
      password = text(1);
    } else {
      // The check for another user returns the password to send along with the problem, so that
      // value is used and not the raw text.
      const OtherPasswordInput input = checkOtherPasswordInput(text(0), text(1));
      problem = input.problem;
      password = input.password;
    }
    if (const auto message = passwordInputProblemText(problem, own_)) {
      showTarvexSnackbar(*this, *message, SnackbarVariant::error);
      co_return;
    }
    try {
      auto change = own_ ? changeOwnPassword(container_, userId_, text(0), password)
                         : changeOtherUsersPassword(container_, userId_, password);
      co_await std::move(change);
    } catch (const OperationCancelled&) {
      // Cancellation is passed on, so that it is not shown to the user as an error.
      throw;
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      // One's own wrong password, or another refusal, goes to the app-wide notice.
      const std::optional<AppException> refused = own_ ? shownAppException(error) : std::nullopt;
      if (refused) {
        container_.read(notificationProvider.notifier())->notify(*refused);
      } else if (Gtk::Widget* mounted = liveness.mounted()) {
        showErrorSnackbar(*mounted, std::nullopt, error);
      }
      // Leaves before the tracker is reset, so the typed text still counts as unsaved.
      co_return;
    }
    Gtk::Widget* mounted = liveness.mounted();
    if (mounted == nullptr) co_return;
    // The saved input no longer counts as a change, so this comes before the close that the
    // unsaved changes guard watches over.
    tracker_->reset();
    // Looked up before the dialog closes, because the mounted widget belongs to that dialog. The
    // success message then appears on the overlay that remains.
    RootOverlay* overlay = RootOverlay::of(*mounted);
    dialog_.close(true);
    if (overlay != nullptr)
      showTarvexSnackbar(*overlay, std::string(currentL10n()->sContrasenaActualizadaCorrectamente()),
                         SnackbarVariant::success);
  }

  ProviderContainer& container_;
  std::string userId_;
  bool own_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormGroup> form_ = std::make_shared<FormGroup>();
  std::vector<std::shared_ptr<TextControl>> controls_;
  std::shared_ptr<DirtyTracker> tracker_;
  // Declared last, so it is destroyed before the members that a running save uses.
  AsyncScope scope_;
};

// Shared by both public functions; own selects the subtitle, the fields, the icon and the size.
void showPasswordDialog(Gtk::Widget& context, ProviderContainer& container, std::string userId, bool own) {
  const auto l10n = currentL10n();
  std::optional<std::string> subtitle;
  if (own) subtitle = std::string(l10n->sVerificaTuContrasenaActualEIngresaLaNueva());
  const std::string title(l10n->sCambiarContrasena());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<PasswordBody>(container, userId, own, handle);
    // Asks the body each time whether it is dirty, so the answer reflects the text at the moment
    // of closing.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return body->isDirty(); }, *body);
    const auto texts = currentL10n();
    auto* footer = makeDialogFooter(
        {TarvexDialogAction{.label = std::string(texts->commonCancel()),
                            .onPressed = [handle] { handle.close(); },
                            .kind = TarvexDialogActionKind::secondary,
                            .icon = IconCodes::close,
                            .name = "password-cancel"},
         TarvexDialogAction{.label = std::string(texts->commonSave()),
                            .onPressed = [body] {
                              // Starts the save from the idle loop, after the button's own press
                              // handling has finished.
                              Glib::signal_idle().connect_once(sigc::mem_fun(*body, &PasswordBody::startSave));
                            },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = own ? IconCodes::check : IconCodes::save,
                            .name = "password-save"}});
    return makeResponsiveDialog(title, subtitle, *guard, footer, own ? DialogSize::medium : DialogSize::large, true);
  });
}

}  // namespace

void showOwnPasswordDialog(Gtk::Widget& context, ProviderContainer& container, std::string userId) {
  showPasswordDialog(context, container, std::move(userId), true);
}

void showChangePasswordView(Gtk::Widget& context, ProviderContainer& container, std::string userId) {
  showPasswordDialog(context, container, std::move(userId), false);
}

}  // namespace tarvex
