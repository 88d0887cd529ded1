// SPDX-License-Identifier: MIT
#pragma once
// An entity's id as "#" + id, with a small button that copies the bare id.
// In a list it may show only what tells rows apart (shortIdText), the
// whole id as the text's tooltip.
// Names: "copyable-id", "copyable-id-text", "copyable-id-copy".
#include <gtkmm/box.h>

#include <string>

#include "core/async/spawn.h"

namespace tarvex {

class CopyableId : public Gtk::Box {
 public:
  enum class Shown { whole, distinguishing };
  explicit CopyableId(std::string id, Shown shown = Shown::whole);
  ~CopyableId() override;

  /// What the copy button does: the id on the clipboard (appClipboard()),
  /// then, while the row is still on screen, the success snackbar.
  void copy();

 private:
  Task<void> copyToClipboard();

  std::string id_;
  AsyncScope scope_;
};

}  // namespace tarvex
