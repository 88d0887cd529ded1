// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <vector>

#include "features/common/kit/idle_once.h"
#include "presentation/dialogs/dialog_types.h"

namespace tarvex {

/// A dialog's buttons, ordered by kind (see orderFooterActions) in a row at
/// the end; labels too long for the row are cut with an ellipsis. On a window narrower than 600 a footer of more than one
/// action shows the actions that have an icon as icon-only buttons with their
/// label as tooltip; it follows the window as it is resized.
class TarvexDialogFooter : public Gtk::Box {
 public:
  TarvexDialogFooter(std::vector<TarvexDialogAction> actions, bool isDestructive = false);

  /// Replaces the actions (a changed loading or disabled flag).
  void setActions(std::vector<TarvexDialogAction> actions);
  /// Enables or disables the action named `name` in place: its button stays
  /// the same widget, so a press already under way is not lost.
  void setActionDisabled(const std::string& name, bool disabled);
  /// Runs the default action, the primary one, as its button would; false
  /// when there is none or it is disabled or loading.
  bool activateDefault();
  /// The default action's button when it can be pressed; nullptr otherwise.
  Gtk::Widget* defaultButton();

 private:
  void rebuild();
  void onAllocated(Gtk::Allocation& allocation);
  int windowWidth();

  std::vector<TarvexDialogAction> ordered_;
  bool isDestructive_;
  bool iconOnlyApplied_ = false;
  // Not while the window is being laid out: the next idle shows the buttons
  // again for the window's width class.
  IdleOnce relayout_{*this, [this] { rebuild(); }};
};

/// Enter in a dialog's field: runs the default action of the footer of the
/// dialog around `from` (see TarvexDialogFooter::activateDefault). False
/// outside a dialog, or when the dialog has no footer or its default action
/// cannot be pressed.
bool activateDialogDefault(Gtk::Widget& from);

/// The button of the default action of the first footer inside `dialog`
/// (see TarvexDialogFooter::defaultButton); nullptr when there is none.
Gtk::Widget* dialogDefaultButton(Gtk::Widget& dialog);

}  // namespace tarvex
