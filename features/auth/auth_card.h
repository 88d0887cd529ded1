// SPDX-License-Identifier: MIT
#pragma once
// The frame of the sign-in and set-up screens: a card at most 400 wide,
// centred on the surface, with an optional back arrow at its top left.
#include <gtkmm/box.h>

#include <functional>
#include <string>

namespace tarvex {

class AuthCardPage : public Gtk::Box {
 public:
  /// `namePrefix` names the parts: "<prefix>-page", "<prefix>-card", "<prefix>-back".
  AuthCardPage(const std::string& namePrefix, std::function<void()> onBack);

  /// The card's column, where the screen puts its content.
  Gtk::Box& card() { return *card_; }

 private:
  Gtk::Box* card_ = nullptr;
};

}  // namespace tarvex
