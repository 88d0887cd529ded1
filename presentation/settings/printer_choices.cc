// SPDX-License-Identifier: MIT
#include "presentation/settings/printer_choices.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/settings/setting_keys.h"

namespace tarvex {

// Ties each printer role to its setting key and texts, and turns the system's printer list and the
// stored url into the choices of a field. Nothing is kept between calls, so a new list or stored
// value needs a new call.
std::string_view printerRoleSettingKey(PrinterRole role) {
  return role == PrinterRole::ticket ? SettingKeys::printerUrl : SettingKeys::documentPrinterUrl;
}

std::string printerRoleLabel(PrinterRole role, const AppLocalizations& messages) {
  return std::string(role == PrinterRole::ticket ? messages.sImpresoraDeTickets() : messages.sImpresoraDeDocumentos());
}

std::string printerRoleHelperText(PrinterRole role, const AppLocalizations& messages) {
  return std::string(role == PrinterRole::ticket ? messages.sInfoImpresora() : messages.sInfoImpresoraDeDocumentos());
}

PrinterChoices printerChoices(const std::vector<Printer>& printers, const std::string& stored,
                              const AppLocalizations& messages) {
  const std::string systemDefault(messages.sPredeterminadaDelSistema());
  PrinterChoices choices;
  choices.entries.push_back({"", systemDefault});
  for (const Printer& printer : printers)
    choices.entries.push_back({printer.url, printer.isDefault ? printer.name + " · " + systemDefault : printer.name});
  // Printers are matched by url alone, so a renamed one is still found. An empty stored value
  // means the system default and is never missing.
  const auto listed = std::find_if(printers.begin(), printers.end(),
                                   [&](const Printer& printer) { return printer.url == stored; });
  choices.missing = !stored.empty() && listed == printers.end();
  choices.unavailable = listed != printers.end() && !listed->available;
  // With printers "a" and "b" and "c" stored, the values are "", "a", "b", "c" and missing is
  // true.
  if (choices.missing) choices.entries.push_back({stored, stored});
  return choices;
}

}  // namespace tarvex
