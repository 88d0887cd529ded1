// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/overlay.h>

#include <optional>
#include <string>

#include "presentation/dialogs/dialog_types.h"

namespace Gtk {
class Label;
}

namespace tarvex {

/// The frame every dialog shares: a card with a title, an optional subtitle,
/// a scrolling body, an optional footer and the close button. Its width
/// follows the window: almost all of it below 600, its size's range above.
/// Its size and subtitle may change while it is shown (a dialog whose
/// content loads): the card is placed again at once.
///
/// Widget names: "dialog-card", "dialog-title", "dialog-subtitle",
/// "dialog-body", "dialog-footer-area", "dialog-close".
class ResponsiveDialog : public Gtk::Overlay {
 public:
  /// `body` and `footer` are managed widgets the dialog takes.
  ResponsiveDialog(const std::string& title, const std::optional<std::string>& subtitle, Gtk::Widget& body,
                   Gtk::Widget* footer, DialogSize size, bool showCloseButton);

  DialogSize size() const { return size_; }
  void setSize(DialogSize size);
  /// None takes the subtitle line away.
  void setSubtitle(const std::optional<std::string>& subtitle);
  /// The card's allocation in a window (dialog layer) of this size.
  Gdk::Rectangle placeIn(int windowWidth, int windowHeight);

 private:
  void onClosePressed();

  DialogSize size_;
  Gtk::Widget* card_ = nullptr;
  Gtk::Widget* title_ = nullptr;
  Gtk::Label* subtitle_ = nullptr;
};

}  // namespace tarvex
