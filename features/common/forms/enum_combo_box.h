// SPDX-License-Identifier: MIT
#pragma once
// A drop-down of the members of a generated enumeration.
#include <gtkmm/comboboxtext.h>

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "data/enums/enum_support.h"

namespace tarvex {

/// A drop-down named `name` offering `members` (each under its enumName, shown
/// as its label()), `chosen` active when given; the user's choice goes to
/// `onChosen`.
template <class E, class OnChosen>
Gtk::ComboBoxText* enumComboBox(const std::string& name, std::span<const E> members, std::optional<E> chosen,
                                OnChosen onChosen) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  combo->set_name(name);
  for (const E member : members) combo->append(std::string(enumName(member)), label(member));
  if (chosen) combo->set_active_id(std::string(enumName(*chosen)));
  combo->signal_changed().connect([combo, onChosen = std::move(onChosen)] {
    if (const auto member = enumByName<E>(std::string(combo->get_active_id()))) onChosen(*member);
  });
  return combo;
}

}  // namespace tarvex
