// SPDX-License-Identifier: MIT
#pragma once
// The printer that receives one kind of output (tickets or documents): the
// system's printers with their default marked, a stored printer that has gone
// kept visible and flagged, stored in the settings at once.
#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <vector>

#include "core/printing/print_service.h"
#include "core/streams/subscription.h"
#include "presentation/settings/printer_choices.h"

namespace Gtk {
class Button;
class ComboBoxText;
class Label;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

/// Widget names, <role> being "ticket" or "document": "printer_field_<role>",
/// its drop-down "printer_combo_<role>", "printer_refresh_<role>", the notes
/// "printer_none_<role>" and "printer_unavailable_<role>", and in place of the
/// drop-down when listing fails "printer_error_<role>" with
/// "printer_retry_<role>".
class PrinterField : public Gtk::Box {
 public:
  PrinterField(ProviderContainer& container, PrinterRole role);
  ~PrinterField() override;

 private:
  void render();
  void refreshPrinters();

  ProviderContainer& container_;
  PrinterRole role_;
  std::string roleName_;
  std::string stored_;
  bool printersLoading_ = true;
  std::exception_ptr printersError_;
  std::vector<Printer> printers_;
  std::vector<PrinterChoice> entries_;
  bool rendering_ = false;

  Gtk::Box* field_ = nullptr;
  Gtk::ComboBoxText* combo_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  Gtk::Label* none_ = nullptr;
  Gtk::Label* unavailable_ = nullptr;
  Gtk::Box* failure_ = nullptr;
  Subscription address_, printersChanges_;
};

}  // namespace tarvex
