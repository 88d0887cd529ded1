// SPDX-License-Identifier: MIT
#pragma once
// The bell of the top bars: the notifications icon with a badge of the
// unread count ("99+" from 100), hidden at 0; a press opens the popup.
#include <gdkmm/rectangle.h>
#include <gtkmm/button.h>

#include "core/streams/subscription.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class ProviderContainer;

/// Names: "notification-bell", its badge "notification-bell-badge".
class NotificationIconButton : public Gtk::Button {
 public:
  explicit NotificationIconButton(ProviderContainer& container);
  ~NotificationIconButton() override;

 private:
  ProviderContainer& container_;
  Gtk::Label* badge_ = nullptr;
  Subscription watch_;
};

/// Opens the notifications popup over `context`'s overlay, on a barrier of
/// black at 26 %: a card at the top right, 64 below the top edge (380 wide and
/// 16 from the edge on a window of 800 or more; 92 % of the width and 8 from
/// the edge below). Opening marks every notice read. Names: "notifications-popup", "notifications-close",
/// "notifications-empty", the tiles "notification-tile-<id>".
void showNotificationsPopup(Gtk::Widget& context, ProviderContainer& container);

/// The popup card's width and right margin for a window width.
struct NotificationsPopupPlace {
  int width;
  int rightMargin;
};
NotificationsPopupPlace notificationsPopupPlace(int windowWidth);

/// Where the popup's card goes in a window of that size: at the top right, 64
/// below the top edge, as high as it asks and at most 70 % of the window.
Gdk::Rectangle notificationsPopupRectangle(Gtk::Widget& card, int windowWidth, int windowHeight);

}  // namespace tarvex
