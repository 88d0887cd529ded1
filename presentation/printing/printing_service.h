// SPDX-License-Identifier: MIT
#pragma once
// Printing documents without asking: the printer chosen in the settings, the
// system's printers, and the print job through the print service
// (printServiceProvider).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/task.h"
#include "core/printing/export_table.h"
#include "core/printing/print_service.h"
#include "core/printing/ticket_generator.h"
#include "core/providers/provider.h"
#include "data/tables/products.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"

namespace tarvex {

class ProviderContainer;

/// Of the available printers, in their order: the first whose url is
/// exactly `printerUrl`; for an empty url the first default one; else none
/// (a configured printer that is gone is not replaced by the default).
std::optional<Printer> resolvePrinter(const std::vector<Printer>& printers, std::string_view printerUrl);

/// Where the service can list printers and print directly: straight to
/// resolvePrinter's printer, or a PrinterUnavailable (missing_printer_notice.h)
/// naming why there is none (sLaImpresoraSeleccionadaNoEstaDisponible for a configured printer,
/// sNoHayImpresorasDisponibles without one). Elsewhere the system's print
/// dialog, where the user chooses. A job the service does not accept (a
/// cancelled dialog, a refusal) fails with std::logic_error
/// `Printing job "<jobName>" rejected`.
Task<void> printBytesSilently(std::shared_ptr<PrintService> service, std::vector<std::uint8_t> bytes,
                              std::string printerUrl, PageFormat format, std::string jobName);

/// The setting "printerUrl" (the ticket printer) / "documentPrinterUrl" (the
/// document printer), following the settings; "" when it is absent, which
/// means the system's default printer.
extern const StreamProvider<std::string> selectedTicketPrinterUrlProvider;
extern const StreamProvider<std::string> selectedDocumentPrinterUrlProvider;

/// The print service's printers, listed when first watched and again after
/// each invalidation.
extern const FutureProvider<std::vector<Printer>> systemPrintersProvider;

/// Silent print to the document printer (setting "documentPrinterUrl"), or the print dialog; audit "printDocument".
/// The PDF of PdfExporter on A4 with 2 cm margins under `jobName`; the audit
/// entry (sImprimirDocumento, for `entityType`) only after the job was
/// accepted. Every failure reaches the caller.
Task<void> printDocument(ProviderContainer& container, std::string entityType, ExportTable table, std::string jobName,
                         std::optional<std::string> title, std::optional<std::string> subtitle);

/// The one ticket generator, made at the first read and kept.
extern const Provider<std::shared_ptr<TicketGenerator>> ticketGeneratorProvider;

/// The stored sale's ticket, in the ticket layout and with the business of
/// the settings (none of them while the settings cannot be read), to the
/// ticket printer ("printerUrl") on the roll's paper, job "ticket_<sale id>";
/// audit "printTicket" on the sale only after the job was accepted. Every
/// failure reaches the caller.
Task<void> printSaleTicket(ProviderContainer& container, std::vector<SaleItem> items, std::vector<Product> products,
                           Sale sale);

/// The open cart's pre-sale ticket, job "pre_venta_<epoch ms>" (the time of
/// exportClockProvider); audit "printTicket" on entity "preSale" with the
/// cart's name as its id.
Task<void> printPreSaleTicket(ProviderContainer& container, std::string instanceName,
                              std::vector<PreSaleTicketLine> items, std::vector<TicketTaxLine> taxBreakdown,
                              double subtotal, double total);

}  // namespace tarvex
