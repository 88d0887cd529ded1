// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/overlay.h>

#include <optional>
#include <string>

#include "presentation/dialogs/dialog_types.h"

namespace tarvex {

/// The frame every dialog shares: a card with a title, an optional subtitle,
/// a scrolling body, an optional footer and the close button. Its width
/// follows the window: almost all of it below 600, its size's range above.
///
/// Widget names: "dialog-card", "dialog-title", "dialog-subtitle",
/// "dialog-body", "dialog-footer-area", "dialog-close".
class ResponsiveDialog : public Gtk::Overlay {
 public:
  /// `body` and `footer` are managed widgets the dialog takes.
  ResponsiveDialog(const std::string& title, const std::optional<std::string>& subtitle, Gtk::Widget& body,
                   Gtk::Widget* footer, DialogSize size, bool showCloseButton);

  DialogSize size() const { return size_; }
  /// The card's allocation in a window (dialog layer) of this size.
  Gdk::Rectangle placeIn(int windowWidth, int windowHeight);

 private:
  void onClosePressed();

  DialogSize size_;
};

}  // namespace tarvex
