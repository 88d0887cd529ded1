// SPDX-License-Identifier: MIT
#include "presentation/printing/printing_service.h"

#include <algorithm>
#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "presentation/printing/missing_printer_notice.h"
#include "core/streams/combinators.h"
#include "data/providers/audit_service.h"
#include "core/printing/printing_provider.h"
#include "core/printing/ticket_paper.h"
#include "presentation/printing/document_building.h"
#include "presentation/printing/sale_ticket.h"
#include "presentation/settings/ticket_config_provider.h"
#include "repositories/language/language_providers.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/settings/app_setting_values.h"
#include "repositories/settings/app_settings_stream_provider.h"

namespace tarvex {
namespace {

// Sends documents, sale tickets and pre-sale tickets to a printer and records each one in the
// audit log afterwards. The print functions gather settings, build PDF bytes and pass them to
// printBytesSilently, which picks the printer or falls back to the system dialog. The helpers
// above them replace unreadable settings, language or payment methods with defaults, so those
// failures do not stop a print, while cancellation of their waits still gets through. Printing
// errors are thrown, and the audit entry is then not reached.
Stream<std::string> printerSettingStream(Ref& ref, std::string key) {
  std::shared_ptr<AppSettingRepository> settings;
  try {
    settings = ref.watch(appSettingRepositoryProvider);
  } catch (...) {
    // No settings in this mode (a client without connection); the repository
    // provider is watched, so the next change builds this anew.
    return Stream<std::string>::error(std::current_exception());
  }
  // The repository delivers the whole map, so a change to some other setting would repeat the same
  // printer; distinct drops such repeats. A missing key reads as the empty string, which
  // resolvePrinter takes as the default printer.
  return distinct(map(settings->watchAll(), [key = std::move(key)](const SettingsMap& values) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  }));
}

Task<std::vector<Printer>> listSystemPrinters(Ref ref) {
  std::shared_ptr<PrintService> service = ref.read(printServiceProvider);
  auto listing = service->listPrinters();
  co_return co_await std::move(listing);
}

// The configured document printer; the default one while the settings
// cannot be read.
Task<std::string> documentPrinterUrl(ProviderContainer& container) {
  try {
    auto reading = firstResult(container, selectedDocumentPrinterUrlProvider);
    co_return co_await std::move(reading);
  } catch (const OperationCancelled&) {
    // Caught ahead of the general clause, which would otherwise answer a cancelled wait with the
    // default printer and let the print go on.
    throw;
  } catch (...) {
    co_return std::string();
  }
}

// The settings map once it is read; an empty one (every default) when the
// settings cannot be read.
Task<SettingsMap> printingSettings(ProviderContainer& container) {
  try {
    auto reading = firstResult(container, appSettingsStreamProvider);
    co_return co_await std::move(reading);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // An empty map still passes through ticketConfigOf and printerUrlOf like a real one, so the
    // ticket functions need no separate path.
    co_return SettingsMap();
  }
}

// The catalogue of the chosen language; the system's while it is not known.
std::unique_ptr<AppLocalizations> printingL10n(ProviderContainer& container) {
  AppLanguage language = AppLanguage::system;
  try {
    // The value is held here: a pointer into the temporary would dangle.
    const auto chosen = container.read(appLanguageProvider);
    // The pointer is null while there is no value yet, and the system language set above then
    // stands.
    if (const AppLanguage* value = chosen.valueOrNull()) language = *value;
  } catch (...) {
  }
  return l10nForLanguage(language);
}

// The payment methods that name a sale's stored method; none when they cannot
// be read (the stored text is printed then).
Task<std::vector<PaymentMethodModel>> ticketPaymentMethods(ProviderContainer& container) {
  try {
    std::shared_ptr<PaymentMethodRepository> methods = container.read(paymentMethodRepositoryProvider);
    auto reading = methods->getAll();
    co_return co_await std::move(reading);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    co_return std::vector<PaymentMethodModel>();
  }
}

}  // namespace

std::optional<Printer> resolvePrinter(const std::vector<Printer>& printers, std::string_view printerUrl) {
  // An unavailable printer is passed over even when it is the configured one or the default. A
  // configured printer that is gone is not replaced by the default: the result is none, and the
  // caller reports it.
  const auto chosen = std::find_if(printers.begin(), printers.end(), [printerUrl](const Printer& printer) {
    if (!printer.available) return false;
    return printerUrl.empty() ? printer.isDefault : printer.url == printerUrl;
  });
  if (chosen == printers.end()) return std::nullopt;
  return *chosen;
}

Task<void> printBytesSilently(std::shared_ptr<PrintService> service, std::vector<std::uint8_t> bytes,
                              std::string printerUrl, PageFormat format, std::string jobName) {
  auto asking = service->capabilities();
  const PrintCapabilities can = co_await std::move(asking);
  PrintJobOutcome outcome;
  // Both abilities are needed: listing to find the printer, direct printing to use it. With either
  // one missing the dialog is used, and printerUrl plays no part.
  if (can.canListPrinters && can.directPrint) {
    auto listing = service->listPrinters();
    const std::vector<Printer> printers = co_await std::move(listing);
    const std::optional<Printer> printer = resolvePrinter(printers, printerUrl);
    if (!printer) {
      const auto l10n = currentL10n();
      // A type of its own lets callers tell a missing printer from a refused job, which is thrown
      // as a logic_error below. The text says whether there was no default printer or the
      // configured one was not found.
      throw PrinterUnavailable(std::string(printerUrl.empty() ? l10n->sNoHayImpresorasDisponibles()
                                                              : l10n->sLaImpresoraSeleccionadaNoEstaDisponible()));
    }
    auto printing = service->printPdf(printer->url, jobName, std::move(bytes), format);
    outcome = co_await std::move(printing);
  } else {
    auto printing = service->printWithDialog(jobName, std::move(bytes), format);
    outcome = co_await std::move(printing);
  }
  // Covers both branches. Throwing keeps the callers from recording a job that was not accepted.
  if (!outcome.accepted) throw std::logic_error("Printing job \"" + jobName + "\" rejected");
}

const StreamProvider<std::string> selectedTicketPrinterUrlProvider(
    [](Ref& ref) { return printerSettingStream(ref, "printerUrl"); },
    {.autoDispose = true, .name = "selectedTicketPrinterUrlProvider"});

const StreamProvider<std::string> selectedDocumentPrinterUrlProvider(
    [](Ref& ref) { return printerSettingStream(ref, "documentPrinterUrl"); },
    {.autoDispose = true, .name = "selectedDocumentPrinterUrlProvider"});

const FutureProvider<std::vector<Printer>> systemPrintersProvider(listSystemPrinters,
                                                                  {.name = "systemPrintersProvider"});

// The container is used again after several suspensions, so it must outlive the task. The other
// arguments are taken by value and live in the coroutine's frame.
Task<void> printDocument(ProviderContainer& container, std::string entityType, ExportTable table, std::string jobName,
                         std::optional<std::string> title, std::optional<std::string> subtitle) {
  auto reading = documentPrinterUrl(container);
  std::string printerUrl = co_await std::move(reading);
  std::shared_ptr<AuditService> audit = container.read(auditServiceProvider);
  auto building = buildPdfDocument(std::move(table), std::move(title), std::move(subtitle));
  std::vector<std::uint8_t> bytes = co_await std::move(building);
  // jobName is copied into the call, and the page is always A4 here, unlike the tickets, whose
  // format follows the configured paper.
  auto printing = printBytesSilently(container.read(printServiceProvider), std::move(bytes), std::move(printerUrl),
                                     PageFormat::a4Document(), jobName);
  co_await std::move(printing);
  const std::string details(currentL10n()->sImprimirDocumento());
  // Reached only once the job was accepted, so the log holds no entry for a failed print.
  auto logging = audit->log(AuditAction::printDocument, std::move(entityType), details);
  co_await std::move(logging);
}

const Provider<std::shared_ptr<TicketGenerator>> ticketGeneratorProvider(
    [](Ref&) { return std::make_shared<TicketGenerator>(); }, {.name = "ticketGeneratorProvider"});

Task<void> printSaleTicket(ProviderContainer& container, std::vector<SaleItem> items, std::vector<Product> products,
                           Sale sale) {
  std::shared_ptr<TicketGenerator> generator = container.read(ticketGeneratorProvider);
  // The ticket's own catalogue, kept for the whole coroutine because the audit text below uses it
  // too. Messages about a missing printer come from currentL10n instead.
  const std::unique_ptr<AppLocalizations> l10n = printingL10n(container);
  auto readingSettings = printingSettings(container);
  const SettingsMap settings = co_await std::move(readingSettings);
  auto readingMethods = ticketPaymentMethods(container);
  const std::vector<PaymentMethodModel> methods = co_await std::move(readingMethods);
  std::shared_ptr<AuditService> audit = container.read(auditServiceProvider);

  // One config serves both the generator and the page format below, so the layout and the paper
  // width agree. Taking them from separate reads could mix two states of the settings.
  const TicketConfig config = ticketConfigOf(settings);
  // Built directly in this coroutine, not on the documents worker that printDocument uses.
  std::vector<std::uint8_t> bytes =
      generator->generateSaleTicket(ticketBusinessOf(businessDetailsOf(settings)), config, ticketItemsOf(items),
                                    *l10n, ticketProductsOf(products), saleTicketOf(sale, methods));
  auto printing = printBytesSilently(container.read(printServiceProvider), std::move(bytes), printerUrlOf(settings),
                                     ticketPageFormat(config.paperWidth()), "ticket_" + sale.id);
  co_await std::move(printing);
  auto logging = audit->log(AuditAction::printTicket, "sale", std::string(l10n->sImprimirTicketDeVenta()), sale.id);
  co_await std::move(logging);
}

Task<void> printPreSaleTicket(ProviderContainer& container, std::string instanceName,
                              std::vector<PreSaleTicketLine> items, std::vector<TicketTaxLine> taxBreakdown,
                              double subtotal, double total) {
  std::shared_ptr<TicketGenerator> generator = container.read(ticketGeneratorProvider);
  const std::unique_ptr<AppLocalizations> l10n = printingL10n(container);
  auto readingSettings = printingSettings(container);
  const SettingsMap settings = co_await std::move(readingSettings);
  std::shared_ptr<AuditService> audit = container.read(auditServiceProvider);
  // Read once, so the time given to the ticket and the one in the job name are the same instant.
  const auto now = container.read(exportClockProvider)->now();

  const TicketConfig config = ticketConfigOf(settings);
  std::vector<std::uint8_t> bytes =
      generator->generatePreSaleTicket(ticketBusinessOf(businessDetailsOf(settings)), subtotal, total, config,
                                       instanceName, items, *l10n, taxBreakdown, now);
  // The cast drops fractions of a millisecond: 1.2345 seconds after the epoch gives 1234 and the
  // job name "pre_venta_1234".
  const auto epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  auto printing = printBytesSilently(container.read(printServiceProvider), std::move(bytes), printerUrlOf(settings),
                                     ticketPageFormat(config.paperWidth()), "pre_venta_" + std::to_string(epochMs));
  co_await std::move(printing);
  // A pre-sale has no sale id here, so the cart's name takes that place in the audit entry.
  auto logging =
      audit->log(AuditAction::printTicket, "preSale", std::string(l10n->sImprimirTicketDePreVenta()), instanceName);
  co_await std::move(logging);
}

}  // namespace tarvex
