// SPDX-License-Identifier: MIT
#include "features/common/forms/form_dialog.h"

#include <utility>

#include "core/l10n/app_localizations.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/kit/step_failure.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Wraps a form in a dialog that guards unsaved changes, builds its footer and runs its save. The
// guard asks the tracker whether the form is dirty, and a finished write resets that tracker
// before closing the dialog with true. A failure leaves the dialog open and is shown through a
// liveness handle, because the form may be destroyed while a save is suspended.
Gtk::Widget* makeGuardedFormDialog(Gtk::Widget& form, std::weak_ptr<DirtyTracker> tracker, Gtk::Widget* footer,
                                   const std::string& title, const std::optional<std::string>& subtitle,
                                   DialogSize size) {
  auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
      [tracker = std::move(tracker)] {
        // Locked anew at each check, so the guard does not keep the tracker alive; once it is gone
        // the form counts as unchanged.
        auto held = tracker.lock();
        return held && held->isDirty();
      },
      form);
  return makeResponsiveDialog(title, subtitle, *guard, footer, size, true);
}

// A saveLabel replaces only the text: the icon still follows editing, so a new record with its own
// label keeps the add icon. The busy look is fixed by the value of saving at this call.
Gtk::Widget* makeFormFooter(const std::string& prefix, bool editing, DialogHandle<bool> dialog,
                            std::function<void()> onSave, bool saving, std::optional<std::string> saveLabel) {
  const auto l10n = currentL10n();
  return makeDialogFooter(
      {cancelDialogAction([dialog] { dialog.close(); }, prefix + "-cancel"),
       TarvexDialogAction{.label = saveLabel ? std::move(*saveLabel)
                                             : std::string(editing ? l10n->commonSave() : l10n->commonCreate()),
                          .onPressed = std::move(onSave),
                          .kind = TarvexDialogActionKind::primary,
                          .icon = editing ? IconCodes::save : IconCodes::add,
                          .loading = saving,
                          .disabled = saving,
                          .name = prefix + "-save"}});
}

Task<void> saveModelThenClose(Gtk::Widget& form, std::function<Task<bool>()> save, DialogHandle<bool> dialog) {
  WidgetLiveness liveness(form);
  try {
    auto saving = save();
    // A false result leaves the dialog open without showing a failure; only an exception does
    // that.
    if (co_await std::move(saving)) dialog.close(true);
  } catch (...) {
    showStepFailure(liveness);
  }
}

Task<bool> saveThenClose(Gtk::Widget& form, std::function<Task<void>()> writing, std::shared_ptr<DirtyTracker> tracker,
                         DialogHandle<bool> dialog) {
  WidgetLiveness liveness(form);
  try {
    auto saving = writing();
    co_await std::move(saving);
    // The form went away during the write, so the tracker and dialog are left alone and the result
    // is false although the write finished.
    if (liveness.mounted() == nullptr) co_return false;
    // Comes before the close, so the changes already count as saved when the dialog is asked to
    // close.
    tracker->reset();
    dialog.close(true);
    co_return true;
  } catch (...) {
    // The tracker was not reset on this path, so what was typed still counts as unsaved.
    showStepFailure(liveness);
  }
  co_return false;
}

Task<bool> saveThenClose(Gtk::Widget& form, std::function<Task<void>()> writing, std::shared_ptr<DirtyTracker> tracker,
                         DialogHandle<bool> dialog, bool& busy) {
  busy = true;
  WidgetLiveness liveness(form);
  auto saving = saveThenClose(form, std::move(writing), std::move(tracker), std::move(dialog));
  const bool saved = co_await std::move(saving);
  // The flag may belong to the form and be gone with it, so it is written only while the form
  // stands. This runs after a failed save too, since the inner call turns exceptions from the
  // write into false.
  if (liveness.mounted() != nullptr) busy = false;
  co_return saved;
}

}  // namespace tarvex
