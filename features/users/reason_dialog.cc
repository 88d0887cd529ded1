// SPDX-License-Identifier: MIT
#include "features/users/reason_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/forms/tarvex_text_input.h"
#include "presentation/forms/form_control.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/forms/reason_field.h"

namespace tarvex {

// Asks for a reason in a small dialog and returns the dialog's own task. One shared form control
// backs the text input, and the Enter key and the Accept button both go through the same accept
// step. The control and the callbacks are captured by value, since they are used after this
// function has returned.
Task<std::optional<std::string>> askChangeReason(Gtk::Widget& context) {
  const auto l10n = currentL10n();
  auto reason = std::make_shared<FormControl<std::string>>(
      std::string(), std::vector<FormValidator<std::string>>{reasonFieldValidator()});
  ValidationMessages messages = reasonFieldMessages();
  auto accept = [reason](const DialogHandle<std::string>& dialog) {
    // An invalid reason is marked as touched and the dialog stays open; only a valid one closes it
    // with a value.
    reason->markAsTouched();
    if (reason->valid()) dialog.close(reason->value().value_or(""));
  };
  return showResponsiveDialog<std::string>(
      context, std::string(l10n->sMotivo()),
      [reason, messages, accept](const DialogHandle<std::string>& dialog) -> Gtk::Widget* {
        auto* input = Gtk::make_managed<TarvexTextInput>(
            reason, TarvexTextInputOptions{.name = "reason-input",
                                           .label = std::string(currentL10n()->sMotivo()),
                                           .onSubmitted = [dialog, accept] { accept(dialog); },
                                           .autofocus = true,
                                           .messages = messages});
        // Caps the typing itself at the limit, in addition to the validator on the control. An
        // input without an entry is left as it is.
        if (input->entry() != nullptr) input->entry()->set_max_length(kReasonFieldMaxCharacters);
        return input;
      },
      std::nullopt,
      [accept](const DialogHandle<std::string>& dialog) -> Gtk::Widget* {
        const auto texts = currentL10n();
        // Cancel closes without a value, which the caller receives as an empty optional.
        return makeDialogFooter({cancelDialogAction([dialog] { dialog.close(); }, "reason-cancel"),
                                 TarvexDialogAction{.label = std::string(texts->commonAccept()),
                                                    .onPressed = [dialog, accept] { accept(dialog); },
                                                    .kind = TarvexDialogActionKind::primary,
                                                    .name = "reason-accept"}});
      },
      DialogSize::small);
}

}  // namespace tarvex
