// SPDX-License-Identifier: MIT
#pragma once
// The system's printers and its print dialog, as the engine's "printing"
// plug-in offers them (pluginPrintService) or a test stands in for them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"

namespace tarvex {

struct Printer {
  std::string url;   ///< what identifies it, and what the settings store
  std::string name;  ///< the url when the service reports no name
  std::optional<std::string> model, location, comment;
  bool isDefault = false;
  bool available = true;
  bool operator==(const Printer&) const = default;
};

struct PrintCapabilities {
  bool directPrint = false;      ///< prints without a dialog
  bool canListPrinters = false;
  bool operator==(const PrintCapabilities&) const = default;
};

/// The paper a job asks for, in points; no height for a roll the printer
/// cuts where the document ends. The document brings its own margins: the
/// page margin only tells the service the paper's printable frame.
struct PageFormat {
  double width = 0;
  std::optional<double> height;
  double margin = 0;
  /// A4 portrait, 2 cm margins: what documents print on.
  static PageFormat a4Document() { return PageFormat{595.28, 841.89, 56.69}; }
};

/// The service's answer to a job: accepted, or refused with its reason.
struct PrintJobOutcome {
  bool accepted = false;
  std::optional<std::string> message{};
};

class PrintService {
 public:
  virtual ~PrintService() = default;
  /// Both false when the service cannot be asked.
  virtual Task<PrintCapabilities> capabilities() = 0;
  /// In the service's order; empty without a print server.
  virtual Task<std::vector<Printer>> listPrinters() = 0;
  /// Straight to `printerUrl`, no dialog.
  virtual Task<PrintJobOutcome> printPdf(std::string printerUrl, std::string jobName, std::vector<std::uint8_t> pdf,
                                         PageFormat format) = 0;
  /// Through the system's print dialog; not accepted when it is cancelled.
  virtual Task<PrintJobOutcome> printWithDialog(std::string jobName, std::vector<std::uint8_t> pdf,
                                                PageFormat format) = 0;
};

/// The process's print service: the one the image installs at its start (the
/// engine's plug-in), or, without one, a service that can do nothing (no
/// capabilities, no printers, every job refused by a PlatformError).
std::shared_ptr<PrintService> installedPrintService();
void setPrintService(std::shared_ptr<PrintService> service);

/// installedPrintService(); tests override it.
extern const Provider<std::shared_ptr<PrintService>> printServiceProvider;

}  // namespace tarvex
