// SPDX-License-Identifier: MIT
#include "core/printing/print_service.h"

#include "core/platform/installed_service.h"
#include "core/platform/platform_errors.h"

namespace tarvex {
namespace {

// Where nothing was installed (a process without the engine).
class NoPrintService final : public PrintService {
 public:
  // This call and listPrinters() answer with nothing on offer instead of failing, so a caller that
  // asks first can find out without handling an error; only the two print calls fail.
  Task<PrintCapabilities> capabilities() override { co_return PrintCapabilities{}; }
  Task<std::vector<Printer>> listPrinters() override { co_return std::vector<Printer>{}; }
  Task<PrintJobOutcome> printPdf(std::string, std::string, std::vector<std::uint8_t>, PageFormat) override {
    return noPrintServiceRefusal();
  }
  Task<PrintJobOutcome> printWithDialog(std::string, std::vector<std::uint8_t>, PageFormat) override {
    return noPrintServiceRefusal();
  }

 private:
  // Neither print call is a coroutine: both hand on the task made here, which carries the error as
  // an exception_ptr.
  static Task<PrintJobOutcome> noPrintServiceRefusal() {
    return failedTask<PrintJobOutcome>(
        std::make_exception_ptr(PlatformError("printing", "no_plugin", "this process has no print service")));
  }
};

}  // namespace

std::shared_ptr<PrintService> installedPrintService() {
  // Made on the first call and then shared by each caller that finds nothing installed.
  static const std::shared_ptr<PrintService> none = std::make_shared<NoPrintService>();
  return InstalledService<PrintService>::get(none);
}

void setPrintService(std::shared_ptr<PrintService> service) { InstalledService<PrintService>::install(std::move(service)); }

// The function asks when it is run, not when this constant is initialised.
const Provider<std::shared_ptr<PrintService>> printServiceProvider([](Ref&) { return installedPrintService(); },
                                                                   {.name = "printServiceProvider"});

}  // namespace tarvex
