// SPDX-License-Identifier: MIT
#include "features/common/barcode/barcode_keyboard_listener.h"

#include <gdk/gdkkeysyms.h>

#include <utility>

namespace tarvex {

BarcodeKey barcodeKeyOf(guint keyval) {
  BarcodeKey key;
  if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter) {
    key.isEnter = true;
    return key;
  }
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) key.keypadDigit = static_cast<int>(keyval - GDK_KEY_KP_0);
  const gunichar character = gdk_keyval_to_unicode(keyval);
  if (character != 0) {
    char utf8[8] = {};
    const int length = g_unichar_to_utf8(character, utf8);
    key.label.assign(utf8, static_cast<std::size_t>(length));
  }
  return key;
}

BarcodeKeyboardListener::BarcodeKeyboardListener(Gtk::Widget& child, std::shared_ptr<Clock> clock,
                                                 std::function<void(const std::string&)> onCode,
                                                 Clock::Duration idleTimeout)
    : buffer_(std::move(clock), std::move(onCode), idleTimeout) {
  set_name("barcode-keyboard-listener");
  set_can_focus(true);
  set_visible_window(false);
  add_events(Gdk::KEY_PRESS_MASK | Gdk::KEY_RELEASE_MASK | Gdk::BUTTON_PRESS_MASK);
  add(child);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener() {
  if (firstFrame_ != 0) remove_tick_callback(firstFrame_);
}

void BarcodeKeyboardListener::on_map() {
  Gtk::EventBox::on_map();
  if (firstFrame_ != 0) return;
  // At the first frame after it is shown the focus goes to the listener.
  firstFrame_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
    firstFrame_ = 0;
    if (get_mapped()) grab_focus();
    return false;
  });
}

bool BarcodeKeyboardListener::on_key_press_event(GdkEventKey* event) {
  const bool repeat = !keysDown_.insert(event->hardware_keycode).second;
  if (!is_focus() || repeat) return Gtk::EventBox::on_key_press_event(event);
  if (buffer_.press(barcodeKeyOf(event->keyval))) return true;
  return Gtk::EventBox::on_key_press_event(event);
}

bool BarcodeKeyboardListener::on_key_release_event(GdkEventKey* event) {
  keysDown_.erase(event->hardware_keycode);
  return Gtk::EventBox::on_key_release_event(event);
}

bool BarcodeKeyboardListener::on_focus_in_event(GdkEventFocus* event) {
  // A release that went to another widget meanwhile would leave its key
  // looking held, and its next press taken for a repeat.
  keysDown_.clear();
  return Gtk::EventBox::on_focus_in_event(event);
}

bool BarcodeKeyboardListener::on_button_press_event(GdkEventButton* event) {
  // A click that no child took (empty space) hands the keys back to the scanner.
  grab_focus();
  return Gtk::EventBox::on_button_press_event(event);
}

}  // namespace tarvex
