// SPDX-License-Identifier: MIT
#include "features/common/dialogs/show_dialog.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/responsive_dialog.h"
#include "features/common/overlay/root_overlay.h"
#include "presentation/layout/breakpoints.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Provides the ready-made dialogs and the widget factories that the header's templates build on.
// Each dialog passes body and footer builders to showResponsiveDialog, which calls them before it
// returns, so the builders may capture locals by reference. Button callbacks run later and
// therefore hold copies of the handle and of whatever else they use. The app and binary dialogs
// drop the resulting task, while the discard question passes its own to discardAnswer, which turns
// a missing answer into false.
Task<bool> discardAnswer(Task<std::optional<bool>> dialog) {
  std::optional<bool> answer = co_await std::move(dialog);
  co_return answer.value_or(false);
}

}  // namespace

// Lets the templates in the header create the frame through a plain Gtk::Widget pointer, without
// needing the definition of ResponsiveDialog.
Gtk::Widget* makeResponsiveDialog(const std::string& title, const std::optional<std::string>& subtitle,
                                  Gtk::Widget& body, Gtk::Widget* footer, DialogSize size, bool showCloseButton) {
  return Gtk::make_managed<ResponsiveDialog>(title, subtitle, body, footer, size, showCloseButton);
}

TarvexDialogAction cancelDialogAction(std::function<void()> onPressed, std::string name) {
  return TarvexDialogAction{.label = std::string(currentL10n()->commonCancel()),
                            .onPressed = std::move(onPressed),
                            .kind = TarvexDialogActionKind::secondary,
                            .icon = IconCodes::close,
                            .name = std::move(name)};
}

Gtk::Widget* makeDialogFooter(std::vector<TarvexDialogAction> actions, bool isDestructive) {
  return Gtk::make_managed<TarvexDialogFooter>(std::move(actions), isDestructive);
}

Gtk::Widget* dialogMessage(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name("dialog-message");
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // Limits the width the label asks for, so a long message wraps instead of stretching the dialog.
  label->set_max_width_chars(60);
  label->show();
  return label;
}

void showAppDialog(Gtk::Widget& context, const std::string& title, const std::function<Gtk::Widget*()>& body,
                   std::optional<std::string> subtitle) {
  RootOverlay* overlay = RootOverlay::of(context);
  const int width = overlay != nullptr ? overlay->get_allocated_width() : 0;
  // The size is chosen once, from the overlay's width at opening; nothing here changes it if the
  // window is resized afterwards.
  const DialogSize size = Breakpoints::isNarrow(width) ? DialogSize::small : DialogSize::large;
  auto ignored = showResponsiveDialog<bool>(
      context, title, [&](const DialogHandle<bool>&) { return body(); }, std::move(subtitle), {}, size);
}

void showBinaryDialog(Gtk::Widget& context, BinaryDialogOptions options) {
  auto l10n = currentL10n();
  // Only an absent label falls back to the localized one; an empty string that was given is used
  // as it is.
  const std::string negativeLabel = options.negativeButton.value_or(std::string(l10n->commonCancel()));
  const std::string positiveLabel = options.positiveButton.value_or(std::string(l10n->commonAccept()));
  auto ignored = showResponsiveDialog<bool>(
      context, options.title, [&](const DialogHandle<bool>&) { return dialogMessage(options.message); },
      std::nullopt,
      [&](const DialogHandle<bool>& dialog) {
        TarvexDialogAction negative{.label = negativeLabel,
                                    .kind = TarvexDialogActionKind::secondary,
                                    .icon = IconCodes::close,
                                    .name = "binary-negative"};
        // The callback is copied into the action because options is gone by the time the button is
        // pressed. A callback set here takes over the closing too, so it must call close on the
        // handle it receives.
        if (options.onNegative)
          negative.onPressed = [callback = options.onNegative, dialog] { callback(dialog); };
        else
          negative.onPressed = [dialog] { dialog.close(); };
        TarvexDialogAction positive{.label = positiveLabel,
                                    .kind = options.isDestructive ? TarvexDialogActionKind::destructive
                                                                  : TarvexDialogActionKind::primary,
                                    .icon = options.positiveIcon,
                                    .name = "binary-positive"};
        // When both are set, onPositive wins and onConfirmed is not used.
        if (options.onPositive)
          positive.onPressed = [callback = options.onPositive, dialog] { callback(dialog); };
        else if (options.onConfirmed)
          positive.onPressed = [callback = options.onConfirmed, dialog] {
            // Closing comes first, so onConfirmed starts with the question already asked to close
            // and can open another dialog. No value is passed, so the outcome reaches the caller
            // through the callback and not through the task.
            dialog.close();
            callback();
          };
        return makeDialogFooter({negative, positive}, options.isDestructive);
      });
}

Task<bool> showDiscardChangesDialog(Gtk::Widget& context) {
  auto l10n = currentL10n();
  const std::string keepEditing(l10n->commonKeepEditing());
  const std::string discard(l10n->commonDiscard());
  auto question = showResponsiveDialog<bool>(
      context, std::string(l10n->discardChangesTitle()),
      [&](const DialogHandle<bool>&) { return dialogMessage(std::string(l10n->discardChangesBody())); },
      std::nullopt,
      [&](const DialogHandle<bool>& dialog) {
        // Only the discard button closes with true. Keeping editing closes with an explicit false,
        // which ends up the same as leaving by the barrier, the close button or Escape.
        return makeDialogFooter(
            {
                {.label = keepEditing,
                 .onPressed = [dialog] { dialog.close(false); },
                 .kind = TarvexDialogActionKind::secondary,
                 .icon = IconCodes::arrowBack,
                 .name = "discard-keep-editing"},
                {.label = discard,
                 .onPressed = [dialog] { dialog.close(true); },
                 .kind = TarvexDialogActionKind::destructive,
                 .icon = IconCodes::deleteOutline,
                 .name = "discard-confirm"},
            },
            true);
      },
      DialogSize::small);
  // Folds three outcomes into two: true stays true, while false and no value both become false, so
  // the changes are given up only on an explicit choice.
  return discardAnswer(std::move(question));
}

}  // namespace tarvex
