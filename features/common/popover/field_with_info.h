// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Gtk {
class Widget;
}

namespace tarvex {

/// One row of a form: the control (managed), stretched over the width left,
/// 8 apart from an InfoIcon whose pop-up shows the title above the message.
/// The control keeps its own label; the title shows only in the pop-up. The
/// icon takes `infoName` as its widget name when one is given.
Gtk::Widget* fieldWithInfo(Gtk::Widget& control, std::string_view title, std::string_view message,
                           std::string_view infoName = {});

/// The same row for a control with its label above its entry: the icon 4
/// apart and 18 down, beside the entry.
Gtk::Widget* entryWithInfo(Gtk::Widget& control, const std::string& title, const std::string& message);

}  // namespace tarvex
