// SPDX-License-Identifier: MIT
#pragma once
// The dialog of a create-or-edit form: the form guarded against losing its
// changes, its "Cancel" and "Save"/"Create" footer, and its save.
//
//   footer_ = makeFormFooter("area-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
//   …
//   auto saving = saveThenClose(*this, [=, this] { return saveArea(container_, existing_, draft); }, tracker_, dialog_);
//   co_await std::move(saving);

#include <gtkmm/object.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "features/common/dialogs/show_dialog.h"
#include "presentation/dialogs/dialog_types.h"

namespace tarvex {

class DirtyTracker;

/// A managed ResponsiveDialog with its close button: `form` guarded by its
/// tracker's dirty check (UnsavedChangesGuard), and `footer`.
Gtk::Widget* makeGuardedFormDialog(Gtk::Widget& form, std::weak_ptr<DirtyTracker> tracker, Gtk::Widget* footer,
                                   const std::string& title, const std::optional<std::string>& subtitle,
                                   DialogSize size = DialogSize::large);

/// The footer: "Cancel" named "<prefix>-cancel" closes `dialog`; "Save" when
/// editing, else "Create" (or `saveLabel`), named "<prefix>-save", calls
/// `onSave` (busy and disabled while `saving`).
Gtk::Widget* makeFormFooter(const std::string& prefix, bool editing, DialogHandle<bool> dialog,
                            std::function<void()> onSave, bool saving = false,
                            std::optional<std::string> saveLabel = std::nullopt);

/// The save: `writing` runs; done, the form's changes count as saved and the
/// dialog closes with true; refused or failed, the dialog stays open with what
/// was typed and the failure shows over the form. Gives whether it saved.
Task<bool> saveThenClose(Gtk::Widget& form, std::function<Task<void>()> writing, std::shared_ptr<DirtyTracker> tracker,
                         DialogHandle<bool> dialog);

/// The save of a form whose model writes itself: `save` runs; when it
/// saved, the dialog closes with true; a failure shows over the form.
Task<void> saveModelThenClose(Gtk::Widget& form, std::function<Task<bool>()> save, DialogHandle<bool> dialog);

/// What a create-or-edit form gives its dialog (showFormDialog): the tracker
/// of its changes and its footer, both set by the form.
class FormDialogParts {
 public:
  Gtk::Widget* footer() { return footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 protected:
  std::shared_ptr<DirtyTracker> tracker_;
  Gtk::Widget* footer_ = nullptr;
};

/// saveThenClose with `busy` set while it runs, cleared after it while the
/// form stands; the form ignores a save asked for while busy.
Task<bool> saveThenClose(Gtk::Widget& form, std::function<Task<void>()> writing, std::shared_ptr<DirtyTracker> tracker,
                         DialogHandle<bool> dialog, bool& busy);

/// The guarded dialog of a managed `Form` built as Form(args…, handle), which
/// gives its tracker() and footer().
template <class Form, class... Args>
void showFormDialog(Gtk::Widget& context, const std::string& title, const std::optional<std::string>& subtitle,
                    Args&... args) {
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Form>(args..., handle);
    return makeGuardedFormDialog(*body, body->tracker(), body->footer(), title, subtitle);
  });
}

}  // namespace tarvex
