// SPDX-License-Identifier: MIT
#pragma once
// The frame of a help page pushed over the shell (the manual on its own, the
// terms, the privacy policy): a bar with the way back and the page's title
// above the page's content.
#include <gtkmm/box.h>

#include <string>

namespace tarvex {

class HelpPageFrame : public Gtk::Box {
 public:
  /// `name` names the page; its back button is "<name>-back". `content` is managed.
  HelpPageFrame(const std::string& name, const std::string& title, Gtk::Widget& content);
};

}  // namespace tarvex
