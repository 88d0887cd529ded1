// SPDX-License-Identifier: MIT
#pragma once
// The actions on a row of a list of recorded purchases or waste: the sheet of
// a long press (view, and for an administrator edit and delete) and the menu
// of a secondary click (edit and delete for an administrator, nothing for
// anyone else).

#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// An administrator's switch between edit and delete (a fixed expense's pause).
struct RecordRowToggle {
  std::string label;
  int icon = 0;
  std::function<void()> run;
};

struct RecordRowActions {
  std::function<void()> view;
  /// None: the record cannot be edited, and no entry offers it.
  std::function<void()> edit;
  std::function<void()> remove;
  bool administrator = false;
  std::optional<RecordRowToggle> toggle{};
  /// The menu offers "view" to a user who is not an administrator.
  bool viewInMenu = false;
};

/// Each entry closes the sheet, then runs. Widget names: "row-action-view",
/// "row-action-edit", "row-action-toggle", "row-action-delete".
void showRecordActionSheet(Gtk::Widget& context, RecordRowActions actions);

/// A pop-up menu at the pointer; shows nothing to a user who is not an
/// administrator unless `viewInMenu`. Widget names: "row-menu-view",
/// "row-menu-edit", "row-menu-toggle", "row-menu-delete".
void showRecordActionMenu(Gtk::Widget& context, RecordRowActions actions);

}  // namespace tarvex
