// SPDX-License-Identifier: MIT
#pragma once
// The "active" row of a record's form: a power glyph, the title, a line
// that says what the state means, and the switch.

#include <gtkmm/box.h>

#include <functional>
#include <string>

namespace Gtk {
class Label;
class Switch;
}  // namespace Gtk

namespace tarvex {

class ActiveSwitchRow : public Gtk::Box {
 public:
  struct Options {
    /// The switch's name; its line is "<name>-line".
    std::string name;
    std::string title;
    std::string activeText;
    std::string pausedText;
    bool active = true;
    std::function<void(bool active)> onChanged{};
  };
  explicit ActiveSwitchRow(Options options);

  Gtk::Switch& toggle() { return *toggle_; }

 private:
  void showLine();

  Options options_;
  Gtk::Label* line_ = nullptr;
  Gtk::Switch* toggle_ = nullptr;
};

}  // namespace tarvex
