// SPDX-License-Identifier: MIT
#pragma once
// The pressable card of the help pages (a contact channel, a legal text): the
// icon, the texts and the forward chevron in one line.
#include <functional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

struct HelpPressCard {
  /// The card's name; it is read as `title`.
  std::string name;
  std::string title;
  /// The classes of the pressed area and of the card's line.
  std::string pressClass;
  std::string cardClass;
  /// The managed icon and texts.
  Gtk::Widget* icon = nullptr;
  Gtk::Widget* texts = nullptr;
  std::string chevronClass;
  /// Called on a primary release.
  std::function<void()> onPress;
};

Gtk::Widget* helpPressCard(HelpPressCard parts);

}  // namespace tarvex
