// SPDX-License-Identifier: MIT
#pragma once
// Wraps a screen's content and turns what a keyboard scanner types into
// codes. It takes the focus itself after its first frame, and again when the
// user clicks an empty part of the screen; Tab and the arrow keys go on from
// there through the screen's own controls, never stopping on the listener.
// While the focus is the listener's or a control's of the screen that takes
// no text (a card, a button), the code's characters are the scanner's, and
// so is the Enter that ends a code under way; once a text field has the
// focus, the keys are the field's.
//
//   auto* listener = Gtk::make_managed<BarcodeKeyboardListener>(
//       content, systemClock(), [this](const std::string& code) { onScanned(code); });
//
// Enter ends a code at once; otherwise it ends 100 ms after the last key.
// Removing the listener drops a half-typed code.
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/async/clock.h"
#include "presentation/barcode/barcode_buffer.h"

namespace tarvex {

class BarcodeKeyboardListener : public Gtk::EventBox {
 public:
  /// `child` is managed and taken; `onCode` gets every code, trimmed.
  BarcodeKeyboardListener(Gtk::Widget& child, std::shared_ptr<Clock> clock,
                          std::function<void(const std::string&)> onCode,
                          Clock::Duration idleTimeout = kBarcodeIdleTimeout);
  ~BarcodeKeyboardListener() override;

 protected:
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_button_press_event(GdkEventButton* event) override;
  void on_map() override;
  void on_unmap() override;

 private:
  /// The window's key events, before its focused widget sees them.
  bool onWindowKey(GdkEventKey* event);

  BarcodeBuffer buffer_;
  std::set<guint16> keysDown_;
  guint firstFrame_ = 0;
  sigc::connection windowPress_;
  sigc::connection windowRelease_;
};

/// The key as the buffer understands it: Enter (main or keypad), a keypad
/// digit, or the character the active layout gives it.
BarcodeKey barcodeKeyOf(guint keyval);

}  // namespace tarvex
