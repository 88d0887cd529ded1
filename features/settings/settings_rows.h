// SPDX-License-Identifier: MIT
#pragma once
// The rows of the general settings' cards: a text field that saves on submit
// and on leaving it, a drop-down that saves on choice, and the help button.
#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "presentation/settings/settings_field_rules.h"

namespace Gtk {
class ComboBoxText;
class Entry;
}  // namespace Gtk

namespace tarvex {

/// A managed icon button "<name>-info" that opens a dialog with the help text.
Gtk::Widget* makeSettingsInfoButton(const std::string& name, const std::string& helpText);

/// Widget names: the entry is `name`, its label "<name>-label", the help
/// button "<name>-info".
class SettingsTextRow : public Gtk::Box {
 public:
  struct Options {
    std::string name;
    std::string label;
    int icon = 0;
    std::string helpText;
    bool decimal = false;  ///< digits with at most one "." or ","
    std::function<void(const std::string&)> onSave;
  };
  SettingsTextRow(Options options, const std::string& initialText);

  /// The stored value changed: replaces the text only when the shown value
  /// really moved and the field does not hold it already.
  void showStored(const std::string& text);
  Gtk::Entry& entry() { return *entry_; }

 private:
  void onChanged();

  Options options_;
  Gtk::Entry* entry_ = nullptr;
  SettingsFieldSaves saves_;
  std::string shown_;
  std::string lastAccepted_;
  bool restoring_ = false;
};

/// A drop-down of labelled choices; widget names as SettingsTextRow's. The
/// choice index is given to `onChosen`.
class SettingsDropdownRow : public Gtk::Box {
 public:
  struct Options {
    std::string name;
    std::string label;
    int icon = 0;
    std::string helpText;
    std::vector<std::string> items;
    std::function<void(int)> onChosen;
  };
  SettingsDropdownRow(Options options, int selected);

  void showSelected(int index);
  void setItems(std::vector<std::string> items, int selected);
  Gtk::ComboBoxText& combo() { return *combo_; }

 private:
  Options options_;
  Gtk::ComboBoxText* combo_ = nullptr;
  bool writing_ = false;
};

}  // namespace tarvex
