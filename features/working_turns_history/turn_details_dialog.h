// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// @brief What one shift recorded, read only: its line, its headline
/// figures and five tabs (summary, sales, movements, the opening and the
/// closing inventory sheets), following the shift's Z report while open.
///
/// Widget names: "turn-details", "dialog-subtitle" (the shift's line),
/// "turn-details-loading", "turn-details-error", "turn-details-tabs",
/// "turn-details-close", and the tabs' own.
class TurnDetailsDialog {
 public:
  static void show(Gtk::Widget& context, ProviderContainer& container, const std::string& turnId);
};

}  // namespace tarvex
