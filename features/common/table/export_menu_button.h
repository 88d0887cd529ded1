// SPDX-License-Identifier: MIT
#pragma once
// The download button of a table or list whose menu offers its exports:
// Excel, PDF and printing.
#include <functional>
#include <string>

namespace Gtk {
class MenuButton;
}

namespace tarvex {

enum class TableExportFormat;

/// Widget names: "<name>" (the button), "<name>-menu" (its popover) and
/// "<name>-xls", "<name>-pdf", "<name>-print" (the menu's entries). A chosen
/// entry closes the menu, then `onChosen` runs. The caller places and styles
/// the button.
Gtk::MenuButton* makeExportMenuButton(const std::string& name, int iconSize,
                                      std::function<void(TableExportFormat)> onChosen);

}  // namespace tarvex
