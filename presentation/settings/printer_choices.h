// SPDX-License-Identifier: MIT
#pragma once
// The printer fields of the settings: which setting each role stores, its
// texts, and the choices a field offers for the printers the system lists.
#include <string>
#include <vector>

#include "core/printing/print_service.h"

namespace tarvex {

class AppLocalizations;

enum class PrinterRole { ticket, document };

/// "printerUrl" or "documentPrinterUrl".
std::string_view printerRoleSettingKey(PrinterRole role);
std::string printerRoleLabel(PrinterRole role, const AppLocalizations& messages);
std::string printerRoleHelperText(PrinterRole role, const AppLocalizations& messages);

struct PrinterChoice {
  std::string value;  ///< a printer's url; "" for the system's default
  std::string text;
  bool operator==(const PrinterChoice&) const = default;
};

/// The system default first, then every listed printer in its order (the
/// default one's name followed by " · " and "System default"), and last the
/// stored url itself when no listed printer has it, so a choice that has
/// gone stays visible.
struct PrinterChoices {
  std::vector<PrinterChoice> entries;
  /// Stored, not empty, and not listed.
  bool missing = false;
  /// Listed but reporting itself unavailable.
  bool unavailable = false;
};
PrinterChoices printerChoices(const std::vector<Printer>& printers, const std::string& stored,
                              const AppLocalizations& messages);

}  // namespace tarvex
