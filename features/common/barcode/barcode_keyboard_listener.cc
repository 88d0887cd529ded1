// SPDX-License-Identifier: MIT
#include "features/common/barcode/barcode_keyboard_listener.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include <utility>

#include "features/common/kit/takes_text.h"
#include "features/common/overlay/root_overlay.h"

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
  add_events(Gdk::BUTTON_PRESS_MASK);
  add(child);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener() {
  if (firstFrame_ != 0) remove_tick_callback(firstFrame_);
  windowPress_.disconnect();
  windowRelease_.disconnect();
}

void BarcodeKeyboardListener::on_map() {
  Gtk::EventBox::on_map();
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    windowPress_.disconnect();
    windowRelease_.disconnect();
    windowPress_ = window->signal_key_press_event().connect(sigc::mem_fun(*this, &BarcodeKeyboardListener::onWindowKey), false);
    windowRelease_ =
        window->signal_key_release_event().connect(sigc::mem_fun(*this, &BarcodeKeyboardListener::onWindowKey), false);
  }
  if (firstFrame_ != 0) return;
  // At the first frame after it is shown the focus goes to the listener.
  firstFrame_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
    firstFrame_ = 0;
    if (get_mapped()) grab_focus();
    return false;
  });
}

void BarcodeKeyboardListener::on_unmap() {
  windowPress_.disconnect();
  windowRelease_.disconnect();
  Gtk::EventBox::on_unmap();
}

bool BarcodeKeyboardListener::on_focus(Gtk::DirectionType direction) {
  // From the listener, or through the screen, the next control of the
  // screen's own; past the last one the focus leaves the screen.
  Gtk::Widget* child = get_child();
  return child != nullptr && child->child_focus(direction);
}

bool BarcodeKeyboardListener::onWindowKey(GdkEventKey* event) {
  if (event->type == GDK_KEY_RELEASE) {
    keysDown_.erase(event->hardware_keycode);
    return false;
  }
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  // A focused control that went (a rebuilt part) leaves the focus nowhere:
  // the screen's keys are still the scanner's, unless a dialog lies over it.
  const RootOverlay* overlay = RootOverlay::of(*this);
  const bool nowhere = focus == nullptr && overlay != nullptr && overlay->keyboardLayer() == nullptr;
  if (!nowhere && (focus == nullptr || (focus != this && !focus->is_ancestor(*this)) || takesText(*focus))) {
    keysDown_.insert(event->hardware_keycode);
    return false;
  }
  const bool repeat = !keysDown_.insert(event->hardware_keycode).second;
  if (repeat || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0) return false;
  const BarcodeKey key = barcodeKeyOf(event->keyval);
  // On a control of the screen its own Enter and Space are its own, unless
  // they come in the middle of a code.
  if (focus != this && buffer_.pending().empty() && (key.isEnter || key.label == " ")) return false;
  return buffer_.press(key);
}

bool BarcodeKeyboardListener::on_button_press_event(GdkEventButton* event) {
  // A click that no child took (empty space) hands the keys back to the scanner.
  grab_focus();
  return Gtk::EventBox::on_button_press_event(event);
}

}  // namespace tarvex
