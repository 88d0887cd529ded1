// SPDX-License-Identifier: MIT
#include "features/common/dialogs/reasoned_delete_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/tarvex_text_input.h"
#include "presentation/forms/form_control.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/forms/reason_field.h"

namespace tarvex {
namespace {

// The body owns the reason and the deletion in flight.
class ReasonedDeleteBody : public Gtk::Box {
 public:
  // Stacks the message above the reason field. Enter in the field and the footer's delete button
  // both go through confirm, so they share its checks.
  ReasonedDeleteBody(ReasonedDeleteOptions options, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), options_(std::move(options)), dialog_(std::move(dialog)) {
    reason_ = std::make_shared<FormControl<std::string>>(
        std::string(), std::vector<FormValidator<std::string>>{reasonFieldValidator()});
    pack_start(*dialogMessage(options_.message), Gtk::PACK_SHRINK);
    ValidationMessages messages = reasonFieldMessages();
    auto* input = Gtk::make_managed<TarvexTextInput>(
        reason_, TarvexTextInputOptions{.name = "delete-reason",
                                        .label = std::string(currentL10n()->sMotivo()),
                                        .onSubmitted = [this] { confirm(); },
                                        .autofocus = true,
                                        .messages = messages});
    // Stops typing at the limit in the entry itself; entry() can be null, hence the check.
    if (input->entry() != nullptr) input->entry()->set_max_length(kReasonFieldMaxCharacters);
    pack_start(*input, Gtk::PACK_SHRINK);
  }

  void confirm() {
    // Comes before the validity check, so a reason field nobody has edited also counts as touched
    // when the press is refused.
    reason_->markAsTouched();
    // The flag turns away a second press while a deletion is in flight.
    if (!reason_->valid() || deleting_) return;
    deleting_ = true;
    // The dereference relies on the check above: reasonFieldValidator has to refuse whatever
    // trimmedChangeReason would return as empty.
    scope_.spawn(run(*trimmedChangeReason(reason_->value().value_or(""))));
  }

 private:
  Task<void> run(std::string reason) {
    WidgetLiveness liveness(*this);
    try {
      auto removing = options_.remove(std::move(reason));
      co_await std::move(removing);
      // The body may have left the window during the await; then neither the close nor onDeleted
      // runs.
      if (liveness.mounted() == nullptr) co_return;
      // Copied to the coroutine's frame because closing takes this body off the screen, and
      // options_ goes with it. The callback runs after the close, so it finds the question already
      // gone.
      auto onDeleted = options_.onDeleted;
      dialog_.close(true);
      if (onDeleted) onDeleted();
      co_return;
    } catch (...) {
      showStepFailure(liveness);
    }
    // Reached after a failure, to allow a retry; success returns earlier and leaves the flag set.
    // Writing a member needs the object to exist, not to be on screen, hence alive() and not
    // mounted().
    if (liveness.alive()) deleting_ = false;
  }

  ReasonedDeleteOptions options_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> reason_;
  bool deleting_ = false;
  // Declared last so it is destroyed first, before the members a running deletion uses.
  AsyncScope scope_;
};

}  // namespace

void showReasonedDeleteDialog(Gtk::Widget& context, ReasonedDeleteOptions options) {
  // Copied now because the content builder moves options away.
  const std::string title = options.title;
  // A slot shared by the two builders: the content builder fills it and the footer builder reads
  // it, so the content has to be built first.
  auto body = std::make_shared<ReasonedDeleteBody*>(nullptr);
  // The content builder captures options by reference and moves from it, so it must run once,
  // before this function returns.
  auto ignored = showResponsiveDialog<bool>(
      context, title,
      [&options, body](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        *body = Gtk::make_managed<ReasonedDeleteBody>(std::move(options), dialog);
        return *body;
      },
      std::nullopt,
      [body](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        const auto l10n = currentL10n();
        ReasonedDeleteBody* held = *body;
        return makeDialogFooter({cancelDialogAction([dialog] { dialog.close(); }, "delete-cancel"),
                                 TarvexDialogAction{.label = std::string(l10n->commonDelete()),
                                                    .onPressed = [held] { held->confirm(); },
                                                    .kind = TarvexDialogActionKind::destructive,
                                                    .icon = IconCodes::deleteOutline,
                                                    .name = "delete-confirm"}},
                                true);
      },
      DialogSize::small);
}

}  // namespace tarvex
