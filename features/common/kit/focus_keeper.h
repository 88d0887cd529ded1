// SPDX-License-Identifier: MIT
#pragma once

#include <glib-object.h>
#include <sigc++/connection.h>

#include <string>
#include <vector>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace tarvex {

class RootOverlay;

/// The shown, sensitive widget named `name` under `root` (root included) that
/// can take the focus; nullptr when there is none or `name` is empty.
Gtk::Widget* focusableNamedUnder(Gtk::Widget& root, const std::string& name);

/// @brief Keeps the keyboard's place in a window while its screens make
/// their parts again: when the focused control leaves the window (the cart
/// line it was on, the chips of a list, the footer of a dialog were made
/// anew), the focus goes to the control of the same name in the part that
/// took its place once that is shown (a few frames at most), else to the
/// first control of the nearest part that stayed. A control hidden for a
/// moment (its part shows a spinner) gets the focus back when it shows
/// again. The focus a dialog of `overlay` takes for its own is left alone.
class FocusKeeper {
 public:
  FocusKeeper(Gtk::Window& window, RootOverlay& overlay);
  ~FocusKeeper();
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  void onFocusChange(Gtk::Widget* next);
  /// One try at giving the focus back; `last` falls back to the nearest part.
  void restore(bool last);
  void waitForNextFrame();
  void forget();
  static gboolean onFrame(GtkWidget* widget, GdkFrameClock* clock, gpointer self);

  Gtk::Window& window_;
  RootOverlay& overlay_;
  sigc::connection focusChanges_;
  sigc::connection pendingIdle_;
  guint tick_ = 0;
  int framesLeft_ = 0;
  gulong leftShown_ = 0;
  /// The control that had the focus and the parts it was in, innermost first.
  GWeakRef left_;
  std::string leftName_;
  std::vector<GWeakRef*> parts_;
};

}  // namespace tarvex
