// SPDX-License-Identifier: MIT
#include "features/common/popover/field_with_info.h"

#include <gtkmm/box.h>

#include <string>

#include "features/common/popover/info_icon.h"

namespace tarvex {

// Builds form rows that pair a control with an InfoIcon. Both functions return a managed box that
// has no parent yet, so the caller has to put it in a container, which then owns it. They differ
// in spacing and in the icon's offset, and only the first can rename the icon.
Gtk::Widget* fieldWithInfo(Gtk::Widget& control, std::string_view title, std::string_view message,
                           std::string_view infoName) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(control, Gtk::PACK_EXPAND_WIDGET);
  auto* info = Gtk::make_managed<InfoIcon>(std::string(title), std::string(message));
  if (!infoName.empty()) info->set_name(std::string(infoName));
  info->set_valign(Gtk::ALIGN_START);
  row->pack_start(*info, Gtk::PACK_SHRINK);
  return row;
}

Gtk::Widget* entryWithInfo(Gtk::Widget& control, const std::string& title, const std::string& message) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->pack_start(control, Gtk::PACK_EXPAND_WIDGET);
  auto* info = Gtk::make_managed<InfoIcon>(title, message);
  info->set_valign(Gtk::ALIGN_START);
  // Counted from the row's top, because of ALIGN_START; it has to suit the height of the label
  // above the entry.
  info->set_margin_top(18);
  row->pack_start(*info, Gtk::PACK_SHRINK);
  return row;
}

}  // namespace tarvex
